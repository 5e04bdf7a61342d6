#include "firmware/FlashToolRun.h"

#include "firmware/FlashProgress.h"
#include "firmware/UpdaterTools.h"

#include <QCoroProcess>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>

namespace qv {

namespace {

constexpr int KillWaitMs = 5000;
// A program that exists and may run starts at once; this only bounds a start that fails late.
constexpr int StartWaitMs = 10000;

} // namespace

QString ToolRunResult::describe() const
{
    switch (end) {
    case End::Exited:
        return QStringLiteral("exit code %1").arg(exitCode);
    case End::FailedToStart:
        return QStringLiteral("could not start: %1").arg(startError);
    case End::Crashed:
        return QStringLiteral("crashed");
    case End::TimedOut:
        return QStringLiteral("stopped: no end within the time limit");
    }
    return QString();
}

QCoro::Task<ToolRunResult> runFlashTool(ToolCommand command, FlashTool tool, int timeLimitMs,
                                        std::function<void(int percent)> onProgress)
{
    ToolRunResult result;
    FlashProgress progress(tool);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Read as it arrives, so the bar moves while the tool runs and nothing piles up.
    const auto readOutput = [&process, &progress, &onProgress] {
        if (progress.feed(process.readAllStandardOutput()) && onProgress)
            onProgress(progress.percent());
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, readOutput);

    const QString program = command.program;
    // The start's own failure signal is not what QCoro waits for: tell a missing tool at once.
    if (const QFileInfo info(program); program.contains(QLatin1Char('/')) && (!info.isFile() || !info.isExecutable())) {
        result.end = ToolRunResult::End::FailedToStart;
        result.startError = info.exists() ? QStringLiteral("%1 is not executable").arg(program)
                                          : QStringLiteral("%1 does not exist").arg(program);
        co_return result;
    }
    // A build for another system would only fail with "Exec format error": never start one.
    if (program.contains(QLatin1Char('/')) && runnableHere(program) == Runnability::ForeignFormat) {
        result.end = ToolRunResult::End::FailedToStart;
        result.startError = QStringLiteral("%1 is not built for this system").arg(program);
        co_return result;
    }
    const QStringList arguments = command.arguments;
    const std::chrono::milliseconds startWait(StartWaitMs);
    const bool started = co_await qCoro(process).start(program, arguments, QIODevice::ReadOnly, startWait);
    if (!started) {
        result.end = ToolRunResult::End::FailedToStart;
        result.startError = process.errorString();
        co_return result;
    }
    const std::chrono::milliseconds limit(timeLimitMs);
    const bool finished = co_await qCoro(process).waitForFinished(limit);
    // A tool that ended before the wait began reads as "not finished" too.
    if (!finished && process.state() != QProcess::NotRunning) {
        process.kill();
        const std::chrono::milliseconds killWait(KillWaitMs);
        co_await qCoro(process).waitForFinished(killWait);
        readOutput();
        result.end = ToolRunResult::End::TimedOut;
    } else {
        readOutput();
        result.end = process.exitStatus() == QProcess::CrashExit ? ToolRunResult::End::Crashed : ToolRunResult::End::Exited;
        result.exitCode = process.exitCode();
    }
    QObject::disconnect(&process, nullptr, nullptr, nullptr);
    result.lastLines = progress.lastLines();
    result.percent = progress.percent();
    co_return result;
}

QCoro::Task<ToolVersion> askToolVersion(QString program, FlashTool tool, int timeLimitMs)
{
    ToolVersion version;
    // avrdude has no version option of its own: its usage text ends with "avrdude version 7.1, URL: …".
    const QString option = tool == FlashTool::DfuUtil ? QStringLiteral("-V") : QStringLiteral("-?");
    ToolCommand command{program, {option}};
    const ToolRunResult run = co_await runFlashTool(command, tool, timeLimitMs);
    version.ran = run.succeeded();
    if (!version.ran)
        version.problem = run.describe();
    const QRegularExpression pattern(tool == FlashTool::DfuUtil ? QStringLiteral("^dfu-util\\s+(\\S+)")
                                                                : QStringLiteral("^avrdude version\\s+([^\\s,]+)"),
                                     QRegularExpression::CaseInsensitiveOption);
    for (const QString &line : run.lastLines) {
        const QRegularExpressionMatch match = pattern.match(line.trimmed());
        if (match.hasMatch()) {
            version.version = match.captured(1);
            break;
        }
    }
    co_return version;
}

} // namespace qv
