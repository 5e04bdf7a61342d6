#pragma once

#include <QStringList>

namespace qv {

// A macro as the editor composes it: commands in play order, each in its text form
// ("Write Key => a", "Wait msec => 500", "Macro => Macro.3"; see MacroCommand.h).
struct Macro
{
    // A device slot holds at most this many commands (3 cells each, 50 cells per slot).
    static constexpr int MaxCommands = 15;

    QStringList commands;
    int iteration = 1;     // 0 repeats for ever
    int macroMode = 1;     // 0 "Momentary", 1 "Alternate"
    int writeKeyWait = 10; // ms a "Write Key" holds its key; not Ravo's, and not kept in files

    bool operator==(const Macro &) const = default;
};

} // namespace qv
