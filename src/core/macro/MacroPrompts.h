#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace qv {

// The questions the macro editor asks its user. The screen answers them with its dialogs and
// the key selection screen; tests answer them from a script.
class MacroPrompts
{
public:
    virtual ~MacroPrompts() = default;
    // A yes/no question (deleting a file or a command). Anything but true means no.
    virtual QCoro::Task<bool> confirm(QString message) = 0;
    // The text dialog: nothing when dismissed; "" is Cancel.
    virtual QCoro::Task<std::optional<QString>> askText(QString title, QString startText) = 0;
    // The key selection screen for a macro key command, opened with `caption` (" : " for a new
    // command, " : " + the label when editing); nothing when it was left without OK.
    virtual QCoro::Task<std::optional<QString>> pickKey(QString caption) = 0;
};

} // namespace qv
