/*
 * Converts between key codes and labels by position: an index found in one list is read from its
 * parallel list. The public lookups choose the lists by layout and code space, then share the two
 * conversions that take lists. Combined lists for the extended space are built once and returned
 * by reference, so they must stay unmodified.
 */
#include "keys/KeyCatalog.h"

#include "keys/KeyTables.h"

#include <array>

namespace qv {
namespace {

const QStringList &oneByteLayout(int layout)
{
    // The order is the layout number. The index is not checked here or in the two functions below,
    // so labels() must validate the layout first.
    static const std::array<const QStringList *, 4> tables{
        &arrayKeyQwerty(), &arrayKeyQwertyJis(), &arrayKeyAzerty(), &arrayKeyQwertz()};
    return *tables[layout];
}

const QStringList &extLayout(int layout)
{
    static const std::array<const QStringList *, 4> tables{
        &arrayKeyQwertyExt(), &arrayKeyQwertyJisExt(), &arrayKeyAzertyExt(), &arrayKeyQwertzExt()};
    return *tables[layout];
}

const QStringList &extendedLabels(int layout)
{
    static const std::array<QStringList, 4> lists = [] {
        std::array<QStringList, 4> out;
        for (int l = 0; l < 4; ++l)
            out[l] = extLayout(l) + arrayKeyFn();
        return out;
    }();
    return lists[layout];
}

// Callers receive references, so even the empty answer needs an object that outlives the call.
const QList<int> &emptyCodes()
{
    static const QList<int> none;
    return none;
}

const QStringList &emptyLabels()
{
    static const QStringList none;
    return none;
}

} // namespace

const QList<int> &KeyCatalog::codes(int codeSpace)
{
    if (codeSpace == 0)
        return arrayKeyCode();
    if (codeSpace == 1) {
        // Keyboard part first, then functions, the same order as extendedLabels(); changing one
        // alone would pair codes with wrong labels.
        static const QList<int> extended = arrayKeyCodeExt() + arrayKeyFnCode();
        return extended;
    }
    return emptyCodes();
}

const QStringList &KeyCatalog::labels(int layout, int codeSpace)
{
    if (!isValidLayout(layout))
        return emptyLabels();
    if (codeSpace == 0)
        return oneByteLayout(layout);
    if (codeSpace == 1)
        return extendedLabels(layout);
    return emptyLabels();
}

std::optional<QString> KeyCatalog::codeToLabel(int code, const QList<int> &codes, const QStringList &labels)
{
    // Lists of unequal length cannot be parallel, so nothing is answered instead of a wrong pair.
    if (labels.isEmpty() || codes.size() != labels.size())
        return std::nullopt;
    // 255 is answered with the first label, "", before the search, so it needs no entry in the
    // code list.
    if (code == NoKeyCode)
        return labels.first();
    const qsizetype index = codes.indexOf(code);
    if (index < 0)
        return std::nullopt;
    return labels.at(index);
}

std::optional<int> KeyCatalog::labelToCode(const QString &label, const QList<int> &codes, const QStringList &labels)
{
    if (labels.isEmpty() || codes.size() != labels.size())
        return std::nullopt;
    // "" is at index 0 in every table, so no key always goes back as code 0, never as a
    // key that merely has no label in this layout.
    const qsizetype index = labels.indexOf(label);
    if (index < 0)
        return std::nullopt;
    return codes.at(index);
}

std::optional<QString> KeyCatalog::codeToLabel(int code, int layout, int codeSpace)
{
    return codeToLabel(code, codes(codeSpace), labels(layout, codeSpace));
}

std::optional<int> KeyCatalog::labelToCode(const QString &label, int layout, int codeSpace)
{
    return labelToCode(label, codes(codeSpace), labels(layout, codeSpace));
}

std::optional<QString> KeyCatalog::layoutLabel(const QString &usLabel, int layout, int codeSpace)
{
    const QStringList &target = labels(layout, codeSpace);
    if (target.isEmpty())
        return std::nullopt;
    // Only US labels are searched, so a JIS-only identity such as "変換" gives nothing. A key that
    // exists but has no label in the target layout gives "" instead.
    const qsizetype index = usLabels(codeSpace).indexOf(usLabel);
    if (index < 0)
        return std::nullopt;
    return target.at(index);
}

KeyCatalog::DeviceForm KeyCatalog::toDeviceForm(int code)
{
    // Code 298 becomes value 42 with function 1; 255 stays 255 with function 0.
    if (code >= 256)
        return {code - 256, 1};
    return {code, 0};
}

QString KeyCatalog::layoutName(int layout)
{
    return isValidLayout(layout) ? arrayKeyboard().at(layout) : QString();
}

} // namespace qv
