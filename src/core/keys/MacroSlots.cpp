/*
 * Supplies macro slot addresses as constant lists, built once and returned by reference. Lookup by
 * model id reads the catalogue's description and does not call the per-model functions here.
 */
#include "keys/MacroSlots.h"

#include "catalog/ModelCatalog.h"

namespace qv {
namespace {

// The three-digit models share one slot layout; the gaps hold other cells.
const QList<int> &threeDigitSlots()
{
    static const QList<int> t{0, 50, 300, 350, 450, 550, 600, 650, 700, 750, 800, 850};
    return t;
}

} // namespace

const QList<int> &vellMacroAddress() { return threeDigitSlots(); }
const QList<int> &kiroMacroAddress() { return threeDigitSlots(); }
const QList<int> &morvMacroAddress() { return threeDigitSlots(); }

const QList<int> &ravoMacroAddress()
{
    // Sixty slots spaced 50 apart: slot 1 is at 3000, slot 60 at 3000 + 50 * 59 = 5950.
    static const QList<int> t = [] {
        QList<int> addresses;
        for (int slot = 1; slot <= 60; ++slot)
            addresses.append(3000 + 50 * (slot - 1));
        return addresses;
    }();
    return t;
}

const QList<int> &macroSlotAddresses(const QString &modelId)
{
    // Static because a reference to it is returned for unknown ids.
    static const QList<int> none;
    const ModelDescription *model = ModelCatalog::find(modelId);
    return model ? model->macroSlots : none;
}

} // namespace qv
