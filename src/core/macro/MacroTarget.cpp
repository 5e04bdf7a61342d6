/*
 * Builds the target of a macro write from the model and key catalogs; forModelLayout only picks
 * the label list and leaves the rest to forModel. codeOf then pairs labels with codes by position.
 */
#include "macro/MacroTarget.h"

#include "catalog/ModelCatalog.h"
#include "keys/KeyCatalog.h"

namespace qv {

std::optional<MacroTarget> MacroTarget::forModel(const QString &modelId, const QStringList &labels)
{
    const ModelDescription *model = ModelCatalog::find(modelId);
    if (!model)
        return std::nullopt;
    const int codeSpace = int(model->codeSpace);
    MacroTarget target;
    target.modelId = modelId;
    target.slotAddresses = model->macroSlots;
    target.codes = KeyCatalog::codes(codeSpace);
    target.labels = labels.isEmpty() ? KeyCatalog::labels(0, codeSpace) : labels;
    target.functionFlag = model->codeSpace == CodeSpace::Extended;
    return target;
}

std::optional<MacroTarget> MacroTarget::forModelLayout(const QString &modelId, int layout)
{
    const ModelDescription *model = ModelCatalog::find(modelId);
    if (!model || !KeyCatalog::isValidLayout(layout))
        return std::nullopt;
    return forModel(modelId, KeyCatalog::labels(layout, int(model->codeSpace)));
}

std::optional<int> MacroTarget::codeOf(const QString &label) const
{
    // The first match counts when a label occurs twice. A label past the end of `codes` has no
    // code, as a caller's list may be longer than the catalog's.
    const qsizetype at = labels.indexOf(label);
    if (at < 0 || at >= codes.size())
        return std::nullopt;
    return codes.at(at);
}

} // namespace qv
