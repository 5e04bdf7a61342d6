#include "settings/AssignmentText.h"

#include <QStringList>

namespace qv {

AssignmentText AssignmentText::split(const QString &text)
{
    const qsizetype first = text.indexOf(Joiner);
    if (first < 0)
        return {{}, {}, text};
    const qsizetype last = text.lastIndexOf(Joiner);
    if (first == last)
        return {{}, text.left(first), text.mid(first + Joiner.size())};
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

QString AssignmentText::ofKeyText(const QString &keyText)
{
    static const QString separator = QStringLiteral(" : ");
    const qsizetype at = keyText.indexOf(separator);
    if (at <= 0)
        return {};
    return keyText.mid(at + separator.size());
}

} // namespace qv
