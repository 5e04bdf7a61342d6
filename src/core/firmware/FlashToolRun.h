#pragma once

#include "firmware/FlashCommand.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// How long a flashing tool may run before it is stopped: avrdude keeps retrying for as long as
// nothing answers on its port.
inline constexpr int FlashTimeLimitMs = 180000;

struct ToolRunResult
{
    enum class End { Exited, FailedToStart, Crashed, TimedOut };
    End end = End::FailedToStart;
    int exitCode = -1;
    QString startError;    // why it did not start
    QStringList lastLines; // the tool's last lines of output (standard output and error)
    int percent = 0;       // how far its own output said it came

    bool succeeded() const { return end == End::Exited && exitCode == 0; }
    // One line for the console and the command-line tool: how the run ended.
    QString describe() const;
};

// Runs `command` (an argument list, no shell) and reads its output as it comes, calling
// `onProgress` whenever the percentage parsed from it grows. A run past `timeLimitMs` is killed.
// Only an exit code of 0 counts as success. Every wait is awaited on the event loop.
QCoro::Task<ToolRunResult> runFlashTool(ToolCommand command, FlashTool tool, int timeLimitMs,
                                        std::function<void(int percent)> onProgress = {});

// What a flashing tool says of itself: its version, and whether it ran at all.
struct ToolVersion
{
    bool ran = false;    // started and ended with exit code 0
    QString version;     // "7.1", "0.11"; "" when its output named none
    QString problem;     // how the run ended when it did not run
};

// How long the version question may take: a tool that runs answers at once.
inline constexpr int ToolVersionLimitMs = 10000;

// Asks `program` its version ("avrdude -?", "dfu-util -V"); never waits past `timeLimitMs`.
QCoro::Task<ToolVersion> askToolVersion(QString program, FlashTool tool, int timeLimitMs = ToolVersionLimitMs);

} // namespace qv
