// qvtool flash: the firmware update of the firmware screen, over the same core workflow.
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliDiagnostics.h"

#include "catalog/ModelDescription.h"
#include "firmware/FirmwareFlash.h"
#include "firmware/PreFlashBackup.h"
#include "firmware/UpdaterTools.h"
#include "i18n/Translations.h"
#include "settings/DeviceBackup.h"

#include <QDateTime>
#include <QFileInfo>

namespace qv::cli {

namespace {

const QString Synopsis = QStringLiteral("flash --port P [--model ID] [--boot-port NAME] [--no-backup] [--time-limit S] IMAGE");

QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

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
        if (!number || seconds < 1 || seconds > 3600) {
            printError(QStringLiteral("qvtool flash: --time-limit takes whole seconds from 1 to 3600"));
            co_return ExitUsage;
        }
        timeLimitMs = seconds * 1000;
    }
    const QString image = args.positional.first();
    if (!QFileInfo(image).isFile()) {
        printError(QStringLiteral("qvtool flash: no image file \"%1\"").arg(printable(image)));
        co_return ExitUsage;
    }
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok())
        co_return device.exitCode;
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
    const QList<FlashTool> needed = neededTools(tool);
    UpdaterReadiness readiness;
    {
        DiagnosticsToStderr redirect(verbose);
        readiness = co_await prepareUpdaterTools(folder, onDownload, needed);
    }
    if (!readiness.notRunnable.isEmpty()) {
        printError(QStringLiteral("qvtool flash: ") + updaterNotRunnableLine());
        co_return ExitUsage;
    }
    if (!readiness.ready()) {
        printError(QStringLiteral("qvtool flash: update tools missing in %1: %2").arg(folder, readiness.missing.join(QStringLiteral(", "))));
        if (!readiness.lastError.isEmpty())
            printError(readiness.lastError);
        co_return ExitDeviceFailed;
    }

    const FlashProgram program = readiness.program(tool);
    const QString programPath = program.path;
    const ToolVersion version = co_await askToolVersion(programPath, tool);
    printError(flashToolLine(tool, program, version));

    // Nothing lost: every channel is saved before the device is touched.
    if (!args.isSet(QStringLiteral("no-backup"))) {
        DeviceBackup backup(*device.model, device.port);
        QObject::connect(&backup, &DeviceBackup::progress, [](int done, int total) {
            printError(QStringLiteral("backup %1/%2 channels").arg(done).arg(total));
        });
        const BackupResult saved = co_await backUpBeforeFlash(&backup, *device.model);
        if (!saved.ok()) {
            printError(QStringLiteral("qvtool flash: %1 (give --no-backup to update without a backup)").arg(saved.message));
            co_return ExitDeviceFailed;
        }
        printOut(saved.message);
    }

    FlashRequest request;
    request.portName = device.port;
    request.modelId = device.model->id;
    request.imagePath = QFileInfo(image).absoluteFilePath();
    request.updaterFolder = folder;
    request.program = program;
    request.timeLimitMs = timeLimitMs;
    request.bootPort = args.value(QStringLiteral("boot-port"));
    const auto onProgress = [](int percent) { printError(QStringLiteral("progress %1%").arg(percent)); };
    const auto onStep = [](QString step) {
        if (step == QLatin1String("search"))
            printError(QStringLiteral("restarting the device into its boot loader"));
        else if (step == QLatin1String("comeback"))
            printError(QStringLiteral("waiting for the device to come back"));
    };
    FlashOutcome outcome;
    {
        DiagnosticsToStderr redirect(verbose);
        outcome = co_await flashFirmware(request, onProgress, onStep);
    }
    const QString message = oneLine(Translations::text(outcome.messageKey(), outcome.deviceVersion));
    switch (outcome.result) {
    case FlashOutcome::Result::Completed:
        printOut(message);
        printOut(oneLine(Translations::text(QStringLiteral("firm.nowRuns"), outcome.deviceVersion)));
        co_return ExitOk;
    case FlashOutcome::Result::NotBack:
    case FlashOutcome::Result::OtherVersion:
        printError(QStringLiteral("qvtool flash: ") + message);
        for (const QString &line : outcome.run.lastLines)
            printError(QStringLiteral("  ") + line);
        co_return ExitDeviceFailed;
    case FlashOutcome::Result::UnknownModel:
        printError(QStringLiteral("qvtool flash: ") + message);
        co_return ExitUsage;
    case FlashOutcome::Result::OtherDevice:
        co_return otherDevice(args.command, device.port, outcome.answeredModel, device.model->id);
    case FlashOutcome::Result::PortBusy:
        co_return deviceFailed(args.command, QStringLiteral("nothing was flashed"), device.port);
    case FlashOutcome::Result::NoBootPort:
        printError(QStringLiteral("qvtool flash: ") + message);
        if (!outcome.touchError.ok())
            printError(QStringLiteral("the touch at 1200 baud failed: ") + outcome.touchError.message);
        co_return ExitDeviceFailed;
    case FlashOutcome::Result::ToolFailed:
        printError(QStringLiteral("qvtool flash: %1 (%2)").arg(message, outcome.run.describe()));
        for (const QString &line : outcome.run.lastLines)
            printError(QStringLiteral("  ") + line);
        co_return ExitDeviceFailed;
    }
    co_return ExitDeviceFailed;
}

} // namespace

void registerFlashCommands(CommandTable &table)
{
    table.append({QStringLiteral("flash"), Synopsis,
                  {QStringLiteral("port="), QStringLiteral("model="), QStringLiteral("boot-port="), QStringLiteral("no-backup"),
                   QStringLiteral("time-limit=")},
                  runFlash});
}

} // namespace qv::cli
