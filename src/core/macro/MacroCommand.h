#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The text form of one macro command: kind name, " => ", value.
//   "Press Key => a"   "Wait msec => 500"   "Macro => Macro.3"
// The kind code the device stores is the kind's position in kindNames() plus 1.
namespace MacroCommand {

inline const QString Separator = QStringLiteral(" => ");
inline const QString MacroLabelPrefix = QStringLiteral("Macro.");

// "Press Key", "Release Key", "Write Key", "Wait msec", "Wait sec", "Macro".
const QStringList &kindNames();
// The mode names (index = macroMode) and the placement names (index = addPosition).
const QStringList &iterationMode();
const QStringList &positionAdding();

// 1..6; 0 for a name that is not a kind.
int kindCode(const QString &kind);
bool isKeyKind(const QString &kind);
bool isWaitKind(const QString &kind);
bool isMacroKind(const QString &kind);

struct Parts
{
    QString kind;
    QString value;
};
// Split at the first " => "; a text without it is all kind.
Parts split(const QString &command);
QString join(const QString &kind, const QString &value);

// The command for what the key selection screen returned when picking for `kind`: only the
// text after the first " + " counts; a macro label makes a "Macro" command whatever the kind;
// an empty pick makes no command ("").
QString fromKeyPick(const QString &kind, const QString &picked);

// The macro number typed into the "Macro" dialog, if it is a whole number from 1 to
// `macroCount`; 0 otherwise (so an untouched "Macro.3" changes nothing).
int macroNumber(const QString &answer, int macroCount);

} // namespace MacroCommand
} // namespace qv
