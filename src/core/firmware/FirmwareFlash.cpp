/*
 * Runs one firmware update from device check to confirmed restart. flashFirmware goes through
 * fixed stages: it checks the model, finds a boot port unless the tool is dfu-util, runs the tool,
 * then asks the device for its version; a stage that fails fills in the outcome and ends the run
 * there. The port lock from the check, or one taken after the tool when the check left none, is
 * kept until the coroutine ends. The version expected at the end comes from the image's file name.
 */
#include "firmware/FirmwareFlash.h"

#include "device/DeviceCheck.h"
#include "catalog/ModelCatalog.h"
#include "link/SerialOps.h"
#include "platform/ConsoleLine.h"
#include "platform/Delay.h"

#include <QDeadlineTimer>
#include <QFileInfo>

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
    case Result::NotBack:
        return QStringLiteral("firm.notBack");
    case Result::OtherVersion:
        return QStringLiteral("firm.otherVersion");
    case Result::ToolFailed:
        break;
    }
    // Only ToolFailed gets here; how the run ended picks between a timeout, a tool that did not
    // start and any other failure.
    switch (run.end) {
    case ToolRunResult::End::TimedOut:
        return QStringLiteral("firm.toolTimedOut");
    case ToolRunResult::End::FailedToStart:
        return QStringLiteral("firm.toolNotStarted");
    default:
        return QStringLiteral("firm.toolFailed");
    }
}

std::optional<int> imageVersion(const QString &modelId, const QString &imagePath)
{
    const ModelDescription *model = ModelCatalog::find(modelId);
    if (!model || model->firmwarePrefix.isEmpty())
        return std::nullopt;
    const QString name = QFileInfo(imagePath).fileName();
    if (!name.startsWith(model->firmwarePrefix) || !name.endsWith(model->firmwareSuffix))
        return std::nullopt;
    const QString middle = name.mid(model->firmwarePrefix.size(),
                                    name.size() - model->firmwarePrefix.size() - model->firmwareSuffix.size());
    // toInt alone would also take a sign or surrounding spaces, so a middle such as "-31" has to
    // be turned away here.
    for (const QChar c : middle)
        if (!c.isDigit())
            return std::nullopt;
    // An empty middle or a number too large for int passes the digit test but fails toInt, and so
    // gives no version.
    bool ok = false;
    const int version = middle.toInt(&ok);
    return ok ? std::optional<int>(version) : std::nullopt;
}

// For avrdude an overall 30 is Writing at 60, 50 is Writing at 100 and 75 is Verifying at 50.
// Values outside 0..100 are clamped first.
FlashPhasePercent flashPhaseFor(FlashTool tool, int overallPercent)
{
    const int percent = qBound(0, overallPercent, 100);
    if (tool != FlashTool::Avrdude)
        return {FlashPhase::Writing, percent};
    if (percent <= 50)
        return {FlashPhase::Writing, percent * 2};
    return {FlashPhase::Verifying, (percent - 50) * 2};
}

namespace {

// A plain function: the exchange's by-value arguments are copied here, not inside the awaiting
// coroutine's co_await expression, where g++ 12 destroys such copies twice (the port name's
// text was freed while still in use, and the heap broke later, at random).
QCoro::Task<int> askVersionOnce(const QString &portName)
{
    return paramUpdate(PortHandle{portName}, QStringLiteral("version;"));
}

// Asks "version;" until the device answers; nothing once `limitMs` went by, or that many
// milliseconds' worth of pauses (a port that is not there yet fails at once, a silent one only
// after its answer's time limit: the clock bounds the one, the count of pauses the other).
QCoro::Task<std::optional<int>> askVersionAfterFlash(QString portName, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    // 20000 ms at 250 ms a pause gives at most 80 questions with 79 pauses between them; a limit
    // below 250 ms still gives one question.
    const int attempts = std::max(1, limitMs / FlashComeBackPauseMs);
    for (int attempt = 1;; ++attempt) {
        const int answer = co_await askVersionOnce(portName);
        if (answer != NoAnswer)
            co_return answer;
        if (attempt >= attempts || deadline.hasExpired())
            co_return std::nullopt;
        co_await waitMs(FlashComeBackPauseMs);
    }
}

} // namespace

QCoro::Task<FlashOutcome> flashFirmware(FlashRequest request, std::function<void(int percent)> onProgress,
                                        std::function<void(QString step)> onStep)
{
    FlashOutcome outcome;
    const FlashTool tool = flashToolFor(request.modelId);
    // A fresh outcome says UnknownModel, which is the answer for a model without a tool.
    if (tool == FlashTool::None)
        co_return outcome;

    // Declared outside the block because it carries the port lock, which has to outlive the check
    // and last through the flash.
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
            // A failed touch does not end the update; only a search that finds nothing does, so an
            // earlier boot port can still be used.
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
    if (!outcome.run.succeeded()) {
        outcome.result = FlashOutcome::Result::ToolFailed;
        printLine(QStringLiteral("error: %1: %2").arg(outcome.command.program, outcome.run.describe()));
        co_return outcome;
    }

    // The tool's word is not enough: the update is done once the device runs the new image.
    if (onStep)
        onStep(QStringLiteral("comeback"));
    // -1 stands for a name that tells no version, and the comparison below then accepts any
    // answer. With image 31, an answer of 31 is Completed and 30 is OtherVersion.
    outcome.newVersion = imageVersion(request.modelId, request.imagePath).value_or(-1);
    PortLock::Hold hold;
    // With the boot port given there was no check and so no lock; the port is then locked now,
    // before the version questions. A lock still held from the check is kept instead of asking for
    // a second one.
    if (!check.lock.held())
        hold = co_await holdPortForOperation(request.portName);
    const std::optional<int> version = co_await askVersionAfterFlash(request.portName, request.comeBackMs);
    if (!version) {
        outcome.result = FlashOutcome::Result::NotBack;
        printLine(QStringLiteral("%1: no answer to \"version;\" after the update").arg(request.portName));
        co_return outcome;
    }
    outcome.deviceVersion = QString::number(*version);
    const bool expected = outcome.newVersion < 0 || *version == outcome.newVersion;
    outcome.result = expected ? FlashOutcome::Result::Completed : FlashOutcome::Result::OtherVersion;
    co_return outcome;
}

} // namespace qv
