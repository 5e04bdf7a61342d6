/*
 * Serves fixed lists of choice texts, held in function-local statics that are built on the first
 * call and returned by reference, so no call copies a list. Most per-model functions forward to a
 * shared helper, so several models read the same object. Since a choice is stored as its index,
 * inserting or reordering entries would change what already stored values mean.
 */
#include "catalog/ChoiceLists.h"

namespace qv {

namespace {

// Both ends are included: numbered(1, 10) gives ten texts, "1" at index 0 and "10" at index 9. A
// last below first gives an empty list.
QStringList numbered(int first, int last)
{
    QStringList list;
    for (int n = first; n <= last; ++n)
        list.append(QString::number(n));
    return list;
}

const QStringList &modes()
{
    static const QStringList list = {QStringLiteral("Game"), QStringLiteral("Work"),
                                     QStringLiteral("Mouse"), QStringLiteral("Pad")};
    return list;
}

const QStringList &stickEmulations()
{
    static const QStringList list = {QStringLiteral("Left Stick"), QStringLiteral("Right Stick"),
                                     QStringLiteral("Left and View")};
    return list;
}

const QStringList &abChannels()
{
    static const QStringList list = {QStringLiteral("A"), QStringLiteral("B")};
    return list;
}

const QStringList &ledColors()
{
    static const QStringList list = {QStringLiteral("Blue"), QStringLiteral("Green")};
    return list;
}

const QStringList &ledStatuses()
{
    static const QStringList list = {QStringLiteral("OFF"), QStringLiteral("ON"),
                                     QStringLiteral("Only A ON"), QStringLiteral("Only B ON")};
    return list;
}

} // namespace

const QStringList &arraySensitivity()
{
    static const QStringList list = {
        QStringLiteral("High4"), QStringLiteral("High3"), QStringLiteral("High2"),
        QStringLiteral("High1"), QStringLiteral("Normal"), QStringLiteral("Low1"),
        QStringLiteral("Low2"), QStringLiteral("Low3"), QStringLiteral("Low4"),
    };
    return list;
}

// A change to modes() reaches all three models; one that needs its own choices has to get a
// separate static list, as ravoChannel() has.
const QStringList &tarnMode() { return modes(); }
const QStringList &kiroMode() { return modes(); }
const QStringList &ravoMode() { return modes(); }

const QStringList &tarnStickEmulate() { return stickEmulations(); }
const QStringList &kiroStickEmulate() { return stickEmulations(); }
const QStringList &ravoStickEmulate() { return stickEmulations(); }

const QStringList &tarnChannel() { return abChannels(); }
const QStringList &kiroChannel() { return abChannels(); }
const QStringList &morvChannel() { return abChannels(); }

const QStringList &ravoChannel()
{
    static const QStringList list = numbered(1, 10);
    return list;
}

const QStringList &kiroLed() { return ledColors(); }
const QStringList &morvLed() { return ledColors(); }

const QStringList &kiroLedStatus() { return ledStatuses(); }
const QStringList &morvLedStatus() { return ledStatuses(); }

const QStringList &arrayWheelSpeed()
{
    // Indexes run from 0 to 23, so "24" is stored as 23.
    static const QStringList list = numbered(1, 24);
    return list;
}

} // namespace qv
