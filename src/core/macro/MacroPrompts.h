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
    // The key selection screen for a macro key command, opened on `current` ("" for a new
    // command, the command's key when editing); what was picked, nothing when it was left
    // without OK.
    virtual QCoro::Task<std::optional<QString>> pickKey(QString current) = 0;
};

} // namespace qv
