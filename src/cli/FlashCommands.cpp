// qvtool flash: the firmware update of the firmware screen, over the same core workflow.
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliDiagnostics.h"

#include "catalog/ModelDescription.h"
#include "firmware/FirmwareUpdate.h"
#include "i18n/Translations.h"

#include <QFileInfo>

#include <unistd.h>

namespace qv::cli {

namespace {

// Checks the command line, opens the device and makes sure its flashing tool is ready, and only
// then hands one request to updateFirmware. While the update runs, backup counts, progress and the
// question about a failed backup come back through the callbacks set in runFlash. The result is
// then turned into output lines and an exit code: the closing success lines go through printOut,
// progress and errors through printError. The order matters, because the tool depends on the
// model, which is known only once the device is open.
const QString Synopsis = QStringLiteral("flash --port P [--model ID] [--boot-port NAME] [--no-backup] [--time-limit S] IMAGE");

// A translated message may span lines; a newline becomes one space, so "a\nb" prints as "a b" and
// a report stays on one line. The copy is needed because replace() changes the string it is called
// on.
QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Refused shares the exit code of wrong usage, while Failed leaves the switch and gets the device
// code. There is no default label, so a compiler can warn when a new verdict is added.
int exitCodeFor(FirmwareUpdateResult::Verdict verdict)
{
    switch (verdict) {
    case FirmwareUpdateResult::Verdict::Done:
        return ExitOk;
    case FirmwareUpdateResult::Verdict::Refused:
        return ExitUsage;
    case FirmwareUpdateResult::Verdict::Failed:
        break;
    }
    return ExitDeviceFailed;
}

// The tool's own overall percentage again (avrdude: writing, then verifying, each half of it), as
// these lines always gave it.
int overallPercent(FlashTool tool, UpdatePhase phase, int percent)
{
    if (tool != FlashTool::Avrdude)
        return percent;
    // Writing at 80 gives 40 and verifying at 80 gives 90. Integer division turns writing at 99
    // into 49, and verifying starts at 50, so the number does not drop between the two phases.
    return phase == UpdatePhase::Verifying ? 50 + percent / 2 : percent / 2;
}

// The arguments are taken by value: the coroutine is suspended at its awaits, and its own copy
// stays valid until it ends.
QCoro::Task<int> runFlash(CliArgs args)
{
    if (args.positional.size() != 1) {
        printError(QStringLiteral("usage: qvtool ") + Synopsis);
        co_return ExitUsage;
    }
    // How long the flashing tool may run (avrdude retries for ever on a silent boot port).
    int timeLimitMs = FlashTimeLimitMs;
    if (args.isSet(QStringLiteral("time-limit"))) {
        bool number = false;
        const int seconds = args.value(QStringLiteral("time-limit")).toInt(&number);
        // toInt() clears the flag for text such as "5s", which would otherwise pass as the number
        // 0. The upper bound also keeps the product below small: 3600 seconds are 3600000 ms, well
        // inside an int.
        if (!number || seconds < 1 || seconds > 3600) {
            printError(QStringLiteral("qvtool flash: --time-limit takes whole seconds from 1 to 3600"));
            co_return ExitUsage;
        }
        timeLimitMs = seconds * 1000;
    }
    const QString image = args.positional.first();
    // isFile() is false for a missing path and for a folder alike, so a mistyped name ends the run
    // before the device is opened.
    if (!QFileInfo(image).isFile()) {
        printError(QStringLiteral("qvtool flash: no image file \"%1\"").arg(printable(image)));
        co_return ExitUsage;
    }
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok())
        co_return device.exitCode;
    // This can only be asked now, since without --model it is the opened device that settles the
    // model.
    if (flashToolFor(device.model->id) == FlashTool::None) {
        printError(QStringLiteral("qvtool flash: no flashing tool for %1").arg(device.model->id));
        co_return ExitUsage;
    }

    const QString folder = updaterFolder();
    const auto onDownload = [](int attempt) {
        printError(QStringLiteral("downloading the update tools (try %1 of %2)").arg(attempt).arg(MaxUpdaterDownloads));
    };
    const bool verbose = args.isSet(QStringLiteral("verbose"));
    const FlashTool tool = flashToolFor(device.model->id);
    UpdaterReadiness readiness;
    {
        // The braces end the redirect as soon as the preparation returns, so it does not cover the
        // lines printed below. The readiness is declared outside them because it is still needed
        // for the refusal and the request.
        DiagnosticsToStderr redirect(verbose);
        readiness = co_await prepareFlashTools(device.model->id, onDownload);
    }
    // No value means the tools are ready. A refusal verdict brings its own message and ends as a
    // usage error; otherwise the missing files are listed, with the last error if there was one.
    if (const std::optional<FirmwareUpdateResult> refusal = refuseUnlessToolsReady(device.model->id, readiness)) {
        if (refusal->verdict() == FirmwareUpdateResult::Verdict::Refused) {
            printError(QStringLiteral("qvtool flash: ") + refusal->message());
            co_return ExitUsage;
        }
        printError(QStringLiteral("qvtool flash: update tools missing in %1: %2").arg(folder, readiness.missing.join(QStringLiteral(", "))));
        if (!readiness.lastError.isEmpty())
            printError(readiness.lastError);
        co_return ExitDeviceFailed;
    }

    const FlashProgram program = readiness.program(tool);
    const ToolVersion version = co_await askToolVersion(program.path, tool);
    printError(flashToolLine(tool, program, version));

    FirmwareUpdateRequest request;
    request.flash.portName = device.port;
    request.flash.modelId = device.model->id;
    // Made absolute so that a relative name keeps meaning the same file even if the flashing tool
    // runs in another folder.
    request.flash.imagePath = QFileInfo(image).absoluteFilePath();
    request.flash.updaterFolder = folder;
    request.flash.timeLimitMs = timeLimitMs;
    request.flash.bootPort = args.value(QStringLiteral("boot-port"));
    request.tools = readiness;
    // Nothing lost: every channel is saved before the device is touched, unless told not to.
    request.backupFirst = !args.isSet(QStringLiteral("no-backup"));
    FirmwareUpdateCalls calls;
    calls.backupProgress = [](int done, int total) {
        printError(QStringLiteral("backup %1/%2 channels").arg(done).arg(total));
    };
    // Asked on a terminal only: a script's answer is no, and --no-backup says yes beforehand.
    // The question names the reason; a script's "no" gets it in the one line that ends the run.
    calls.flashWithoutBackup = [](QString reason) -> QCoro::Task<bool> {
        // Without a terminal on standard input nobody can answer, so the callback says no at once
        // and does not wait for input.
        if (!::isatty(STDIN_FILENO))
            co_return false;
        // The second argument is the place where macro write passes its --yes. Here it is false,
        // because a user who wants no backup has already switched backupFirst off and does not
        // need this question.
        co_return confirmOnTerminal(oneLine(Translations::text(QStringLiteral("firm.backupFailedAsk"), reason)), false);
    };
    // Backup progress is left out here because backupProgress already reports it in channels. A
    // negative percentage prints no line.
    calls.progress = [tool](UpdatePhase phase, int percent) {
        if (phase == UpdatePhase::BootLoader)
            printError(QStringLiteral("restarting the device into its boot loader"));
        else if (phase == UpdatePhase::ComingBack)
            printError(QStringLiteral("waiting for the device to come back"));
        else if (phase != UpdatePhase::Backup && percent >= 0)
            printError(QStringLiteral("progress %1%").arg(overallPercent(tool, phase, percent)));
    };
    FirmwareUpdateResult result;
    {
        DiagnosticsToStderr redirect(verbose);
        result = co_await updateFirmware(request, calls);
    }
    // A reference into result, which lives until the coroutine ends.
    const FlashOutcome &outcome = result.flash;
    const QString message = oneLine(result.message());
    // Where the backup went comes first, whatever the flash did (standard output is the
    // diagnostics' own while the update runs).
    if (result.backup.ok())
        printOut(result.backup.message);
    // Handled before the general case below, because this line adds the hint about --no-backup to
    // the reason.
    if (result.status == FirmwareUpdateResult::Status::BackupFailed) {
        printError(QStringLiteral("qvtool flash: %1 Nothing was flashed (give --no-backup to update without a backup)")
                       .arg(oneLine(result.backup.message)));
        co_return ExitDeviceFailed;
    }
    // Other early ends have no flash outcome to explain, so the message and the verdict are
    // enough. Past this point the status is FlashFailed or Completed, and the switch can rely on
    // the flash outcome.
    if (result.status != FirmwareUpdateResult::Status::FlashFailed && result.status != FirmwareUpdateResult::Status::Completed) {
        printError(QStringLiteral("qvtool flash: ") + message);
        co_return exitCodeFor(result.verdict());
    }
    // The cases that break share the verdict's exit code after the switch; the others return their
    // own.
    switch (outcome.result) {
    case FlashOutcome::Result::Completed:
        printOut(message);
        printOut(oneLine(Translations::text(QStringLiteral("firm.nowRuns"), outcome.deviceVersion)));
        co_return ExitOk;
    case FlashOutcome::Result::OtherDevice:
        co_return otherDevice(args.command, device.port, outcome.answeredModel, device.model->id);
    case FlashOutcome::Result::PortBusy:
        co_return deviceFailed(args.command, QStringLiteral("nothing was flashed"), device.port);
    case FlashOutcome::Result::NoBootPort:
        printError(QStringLiteral("qvtool flash: ") + message);
        if (!outcome.touchError.ok())
            printError(QStringLiteral("the touch at 1200 baud failed: ") + outcome.touchError.message);
        break;
    case FlashOutcome::Result::ToolFailed:
        printError(QStringLiteral("qvtool flash: %1 (%2)").arg(message, outcome.run.describe()));
        for (const QString &line : outcome.run.lastLines)
            printError(QStringLiteral("  ") + line);
        break;
    default:
        // The device did not come back, or came back with another version: the tool's lines
        // tell what it did.
        printError(QStringLiteral("qvtool flash: ") + message);
        for (const QString &line : outcome.run.lastLines)
            printError(QStringLiteral("  ") + line);
        break;
    }
    co_return exitCodeFor(result.verdict());
}

} // namespace

void registerFlashCommands(CommandTable &table)
{
    // A name ending in "=" takes a value, as in --port P; one without it, such as no-backup, is a
    // plain switch.
    table.append({QStringLiteral("flash"), Synopsis,
                  {QStringLiteral("port="), QStringLiteral("model="), QStringLiteral("boot-port="), QStringLiteral("no-backup"),
                   QStringLiteral("time-limit=")},
                  runFlash});
}

} // namespace qv::cli
