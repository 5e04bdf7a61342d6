/*
 * Works out list positions for inserting, moving and removing commands; only move changes a list,
 * the rest is arithmetic.
 */
#include "macro/MacroEditing.h"

namespace qv::MacroEditing {

int insertIndex(int selected, int addPosition, int count)
{
    if (selected < 0 || selected >= count)
        return count;
    return addPosition == 0 ? selected + 1 : selected;
}

int dropIndex(int from, int to)
{
    return from < to ? to - 1 : to;
}

bool move(QStringList &commands, int from, int to)
{
    const int count = int(commands.size());
    if (from < 0 || from >= count || to < 0 || to > count)
        return false;
    // Taking the command out first shifts the rows behind it: moving 0 to 2 in a, b, c inserts at
    // 1 and gives b, a, c.
    const QString command = commands.takeAt(from);
    commands.insert(dropIndex(from, to), command);
    return true;
}

int selectionAfterRemoval(int removed, int remaining)
{
    if (remaining <= 0)
        return -1;
    return removed >= remaining ? remaining - 1 : removed;
}

} // namespace qv::MacroEditing
