#include "keyselection/ModifierCombination.h"

namespace qv::ModifierCombination {

QString apply(const QString &selection, int row, const QString &modifier)
{
    if (selection.isEmpty())
        return selection;
    const qsizetype first = selection.indexOf(separator);
    const qsizetype last = selection.lastIndexOf(separator);
    const qsizetype sepLen = separator.size();

    if (row == 1) {
        if (first < 0)
            return modifier + separator + selection;
        if (first == last)
            return modifier + separator + selection.mid(first + sepLen);
        return selection.left(first) + separator + modifier + separator + selection.mid(last + sepLen);
    }
    if (row == 2) {
        if (first < 0)
            return selection;
        if (first == last)
            return modifier + separator + selection;
        return modifier + separator + selection.mid(first + sepLen);
    }
    return selection;
}

QString keyOf(const QString &selection)
{
    const qsizetype last = selection.lastIndexOf(separator);
    return last < 0 ? selection : selection.mid(last + separator.size());
}

QString innerOf(const QString &selection)
{
    const qsizetype last = selection.lastIndexOf(separator);
    if (last < 0)
        return {};
    const QString head = selection.left(last);
    const qsizetype before = head.lastIndexOf(separator);
    return before < 0 ? head : head.mid(before + separator.size());
}

QString outerOf(const QString &selection)
{
    const qsizetype first = selection.indexOf(separator);
    const qsizetype last = selection.lastIndexOf(separator);
    if (first < 0 || first == last)
        return {};
    return selection.left(first);
}

} // namespace qv::ModifierCombination
