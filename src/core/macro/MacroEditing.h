#pragma once

#include <QStringList>

namespace qv {

// The list rules of the macro editor's columns, apart from any screen.
namespace MacroEditing {

// Where a new command goes: appended with nothing selected (-1), else below (addPosition 0)
// or above (1) the selected one.
int insertIndex(int selected, int addPosition, int count);

// A command dragged from `from` and dropped before row `to` (0..count): it is taken out at
// `from` and put in at `to` - 1 when it moves down, at `to` otherwise.
int dropIndex(int from, int to);
// Applies that move; false (list unchanged) for rows outside the list.
bool move(QStringList &commands, int from, int to);

// The selection after the entry at `removed` went and `remaining` entries are left: none (-1)
// when the list is empty, the new last one when the last went, else the same position.
int selectionAfterRemoval(int removed, int remaining);

} // namespace MacroEditing
} // namespace qv
