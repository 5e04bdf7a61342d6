/*
 * Builds, splits and classifies the text form of macro commands. The kinds are known by their
 * position in one name list, from which kindCode derives the number that the key and wait tests
 * compare.
 */
#include "macro/MacroCommand.h"

namespace qv::MacroCommand {

namespace {

const QString MacroKind = QStringLiteral("Macro");
const QString ComboSeparator = QStringLiteral(" + ");

} // namespace

const QStringList &kindNames()
{
    // The order is part of the contract: kindCode numbers these names, and isKeyKind and
    // isWaitKind rely on 1 to 3 and 4 to 5.
    static const QStringList names{QStringLiteral("Press Key"), QStringLiteral("Release Key"),
                                   QStringLiteral("Write Key"), QStringLiteral("Wait msec"),
                                   QStringLiteral("Wait sec"),  MacroKind};
    return names;
}

const QStringList &iterationMode()
{
    static const QStringList names{QStringLiteral("Momentary"), QStringLiteral("Alternate")};
    return names;
}

const QStringList &positionAdding()
{
    static const QStringList names{QStringLiteral("Below"), QStringLiteral("Above")};
    return names;
}

int kindCode(const QString &kind)
{
    // indexOf gives -1 for an unknown name, which the + 1 turns into 0.
    return int(kindNames().indexOf(kind)) + 1;
}

bool isKeyKind(const QString &kind)
{
    const int code = kindCode(kind);
    return code >= 1 && code <= 3;
}

bool isWaitKind(const QString &kind)
{
    const int code = kindCode(kind);
    return code == 4 || code == 5;
}

bool isMacroKind(const QString &kind)
{
    return kind == MacroKind;
}

Parts split(const QString &command)
{
    const qsizetype at = command.indexOf(Separator);
    if (at < 0)
        return {command, QString()};
    // "a => b => c" gives kind "a" and value "b => c", since later separators stay in the value.
    return {command.left(at), command.mid(at + Separator.size())};
}

QString join(const QString &kind, const QString &value)
{
    return kind + Separator + value;
}

QString fromKeyPick(const QString &kind, const QString &picked)
{
    QString label = picked;
    if (const qsizetype at = label.indexOf(ComboSeparator); at >= 0)
        label = label.mid(at + ComboSeparator.size());
    if (label.isEmpty())
        return QString();
    // The prefix counts anywhere in the label: "x + Macro.2" picked for "Press Key" gives "Macro
    // => Macro.2".
    if (label.contains(MacroLabelPrefix))
        return join(MacroKind, label);
    return join(kind, label);
}

int macroNumber(const QString &answer, int macroCount)
{
    bool ok = false;
    const int number = answer.trimmed().toInt(&ok);
    // With 5 macros "3" gives 3 and "6" gives 0; with a count of 0 no number is accepted.
    return ok && number >= 1 && number <= macroCount ? number : 0;
}

} // namespace qv::MacroCommand
