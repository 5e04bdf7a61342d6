#pragma once

#include <QString>

// An assignment text is "key", "inner + key" or "outer + inner + key". These helpers build
// and take apart that form through the core's AssignmentText, the one reading of it.
namespace qv::ModifierCombination {

// The selection after pressing `modifier` in combination row 1 (inner) or 2 (outer). An empty
// selection stays empty; row 2 does nothing until row 1 has put a modifier in place.
QString apply(const QString &selection, int row, const QString &modifier);

// The key: the text after the last separator (the whole text when there is none).
QString keyOf(const QString &selection);
// The inner modifier (next to the key), or "" when there is none.
QString innerOf(const QString &selection);
// The outer modifier (before the inner one), or "" when there is none.
QString outerOf(const QString &selection);

} // namespace qv::ModifierCombination
