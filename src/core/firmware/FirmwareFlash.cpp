#include "firmware/FirmwareFlash.h"

#include "device/DeviceCheck.h"
#include "platform/ConsoleLine.h"

namespace qv {

QString FlashOutcome::messageKey() const
{
    switch (result) {
    case Result::Completed:
        return QStringLiteral("firm.completeUpdate");
    case Result::UnknownModel:
        return QStringLiteral("main2.writeError");
    case Result::NoBootPort:
        return QStringLiteral("firm.noBootPort");
    case Result::OtherDevice:
        return QStringLiteral("main2.deviceChanged");
    case Result::PortBusy:
        return QStringLiteral("main2.portBusy");
    case Result::ToolFailed:
        break;
    }
    switch (run.end) {
    case ToolRunResult::End::TimedOut:
        return QStringLiteral("firm.toolTimedOut");
    case ToolRunResult::End::FailedToStart:
        return QStringLiteral("firm.toolNotStarted");
    default:
        return QStringLiteral("firm.toolFailed");
    }
}

QCoro::Task<FlashOutcome> flashFirmware(FlashRequest request, std::function<void(int percent)> onProgress,
                                        std::function<void(QString step)> onStep)
{
    FlashOutcome outcome;
    const FlashTool tool = flashToolFor(request.modelId);
    if (tool == FlashTool::None)
        co_return outcome;

    DeviceCheck check;
    if (request.bootPort.isEmpty()) {
        check = co_await checkDevice(request.portName, request.modelId);
        if (check.outcome == DeviceCheck::Outcome::OtherModel) {
            outcome.result = FlashOutcome::Result::OtherDevice;
            outcome.answeredModel = check.answeredModel;
            co_return outcome;
        }
        if (check.outcome == DeviceCheck::Outcome::PortBusy) {
            outcome.result = FlashOutcome::Result::PortBusy;
            co_return outcome;
        }
    }

    const FlashProgram program = request.program.path.isEmpty() ? updaterFolderProgram(tool, request.updaterFolder) : request.program;

    if (tool == FlashTool::DfuUtil) {
        outcome.command = dfuCommand(program, request.imagePath);
    } else {
        outcome.bootPort = request.bootPort;
        if (outcome.bootPort.isEmpty()) {
            if (onStep)
                onStep(QStringLiteral("search"));
            const BootPortSearch search = co_await findBootPort(request.portName, request.earlierBootPort, request.seams);
            outcome.touchError = search.touchError;
            if (!search.touchError.ok())
                printLine(QStringLiteral("touch at 1200 baud failed on %1: %2").arg(request.portName, search.touchError.message));
            if (search.found == BootPortSearch::Found::None) {
                outcome.result = FlashOutcome::Result::NoBootPort;
                co_return outcome;
            }
            outcome.bootPort = search.port;
        }
        outcome.command = avrdudeCommand(program, outcome.bootPort, request.imagePath);
    }

    if (onStep)
        onStep(QStringLiteral("flash"));
    printLine(displayCommand(outcome.command));
    outcome.run = co_await runFlashTool(outcome.command, tool, request.timeLimitMs, onProgress);
    outcome.result = outcome.run.succeeded() ? FlashOutcome::Result::Completed : FlashOutcome::Result::ToolFailed;
    if (!outcome.run.succeeded())
        printLine(QStringLiteral("error: %1: %2").arg(outcome.command.program, outcome.run.describe()));
    co_return outcome;
}

} // namespace qv
