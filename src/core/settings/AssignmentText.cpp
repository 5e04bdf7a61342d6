/*
 * Cuts an assignment text into a label and up to two modifiers, and joins them again.
 */
#include "settings/AssignmentText.h"

#include <QStringList>

namespace qv {

AssignmentText AssignmentText::split(const QString &text)
{
    const qsizetype first = text.indexOf(Joiner);
    if (first < 0)
        return {{}, {}, text};
    const qsizetype last = text.lastIndexOf(Joiner);
    // With one joiner, "Ctrl + A" gives the inner modifier "Ctrl" and the label "A"; the outer one
    // stays empty.
    if (first == last)
        return {{}, text.left(first), text.mid(first + Joiner.size())};
    // In "a + b + c" the joiners stand at 1 and 5, so the middle starts at 4 and is 5 - 1 - 3 = 1
    // long: "b".
    return {text.left(first), text.mid(first + Joiner.size(), last - first - Joiner.size()),
            text.mid(last + Joiner.size())};
}

QString AssignmentText::join() const
{
    QStringList parts;
    for (const QString &part : {outerModifier, innerModifier, label}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(Joiner);
}

} // namespace qv
