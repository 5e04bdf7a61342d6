/*
 * Reads or replaces one part of an assignment text by splitting it and joining it again, keeping
 * no state.
 */
#include "keyselection/ModifierCombination.h"

#include "settings/AssignmentText.h"

namespace qv::ModifierCombination {

QString apply(const QString &selection, int row, const QString &modifier)
{
    if (selection.isEmpty())
        return selection;
    AssignmentText parts = AssignmentText::split(selection);
    if (row == 1) {
        // Only the inner part changes: "L-Shift + L-Ctrl + a" with R-Alt becomes "L-Shift + R-Alt
        // + a".
        parts.innerModifier = modifier;
        return parts.join();
    }
    if (row == 2) {
        if (parts.innerModifier.isEmpty())
            return selection;
        parts.outerModifier = modifier;
        return parts.join();
    }
    // A row other than 1 or 2 changes nothing.
    return selection;
}

QString keyOf(const QString &selection)
{
    return AssignmentText::split(selection).label;
}

QString innerOf(const QString &selection)
{
    return AssignmentText::split(selection).innerModifier;
}

QString outerOf(const QString &selection)
{
    return AssignmentText::split(selection).outerModifier;
}

} // namespace qv::ModifierCombination
