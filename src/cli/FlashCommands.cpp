// qvtool flash: the firmware update of the firmware screen, over the same core workflow.
#include "CliCommand.h"
#include "CliDevice.h"

#include "catalog/ModelDescription.h"
#include "firmware/FirmwareFlash.h"
#include "firmware/UpdaterTools.h"
#include "i18n/Translations.h"

#include <QFileInfo>

#include <optional>

namespace qv::cli {

namespace {

const QString Synopsis = QStringLiteral("flash --port P [--model ID] [--boot-port NAME] [--no-backup] IMAGE");

struct FlashArgs
{
    QString port;
    QString model;
    QString bootPort;
    bool backup = true;
    QString image;
};

std::optional<FlashArgs> parseFlashArgs(const QStringList &args)
{
    FlashArgs parsed;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--no-backup")) {
            parsed.backup = false;
        } else if (arg == QLatin1String("--port") || arg == QLatin1String("--model") || arg == QLatin1String("--boot-port")) {
            if (i + 1 >= args.size()) {
                printError(QStringLiteral("qvtool flash: %1 needs a value").arg(arg));
                return std::nullopt;
            }
            QString &target = arg == QLatin1String("--port") ? parsed.port
                              : arg == QLatin1String("--model") ? parsed.model
                                                                : parsed.bootPort;
            target = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            printError(QStringLiteral("qvtool flash: unknown option \"%1\"").arg(arg));
            return std::nullopt;
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 1) {
        printError(QStringLiteral("usage: qvtool ") + Synopsis);
        return std::nullopt;
    }
    parsed.image = positional.first();
    if (parsed.port.isEmpty()) {
        printError(QStringLiteral("qvtool flash: --port NAME is required"));
        return std::nullopt;
    }
    if (!QFileInfo(parsed.image).isFile()) {
        printError(QStringLiteral("qvtool flash: no image file \"%1\"").arg(parsed.image));
        return std::nullopt;
    }
    return parsed;
}

QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QCoro::Task<int> runFlash(QStringList args)
{
    const std::optional<FlashArgs> parsed = parseFlashArgs(args);
    if (!parsed)
        co_return ExitUsage;

    const ResolvedModel resolved = co_await resolveModel(QStringLiteral("flash"), parsed->port, parsed->model);
    if (resolved.silent)
        printError(QStringLiteral("qvtool flash: the device on %1 does not answer; name its model with --model").arg(parsed->port));
    if (!resolved.model)
        co_return resolved.exitCode;
    if (flashToolFor(resolved.model->id) == FlashTool::None) {
        printError(QStringLiteral("qvtool flash: no flashing tool for %1").arg(resolved.model->id));
        co_return ExitUsage;
    }

    const QString folder = updaterFolder();
    const auto onDownload = [](int attempt) {
        printError(QStringLiteral("downloading the update tools (try %1 of %2)").arg(attempt).arg(MaxUpdaterDownloads));
    };
    const UpdaterReadiness readiness = co_await prepareUpdaterTools(folder, onDownload);
    if (!readiness.ready()) {
        printError(QStringLiteral("qvtool flash: update tools missing in %1: %2").arg(folder, readiness.missing.join(QStringLiteral(", "))));
        if (!readiness.lastError.isEmpty())
            printError(readiness.lastError);
        co_return ExitDeviceFailed;
    }

    FlashRequest request;
    request.portName = parsed->port;
    request.modelId = resolved.model->id;
    request.imagePath = QFileInfo(parsed->image).absoluteFilePath();
    request.updaterFolder = folder;
    request.bootPort = parsed->bootPort;
    const auto onProgress = [](int percent) { printError(QStringLiteral("progress %1%").arg(percent)); };
    const auto onStep = [](QString step) {
        if (step == QLatin1String("search"))
            printError(QStringLiteral("restarting the device into its boot loader"));
    };
    const FlashOutcome outcome = co_await flashFirmware(request, onProgress, onStep);
    const QString message = oneLine(Translations::text(outcome.messageKey()));
    switch (outcome.result) {
    case FlashOutcome::Result::Completed:
        printOut(message);
        co_return ExitOk;
    case FlashOutcome::Result::UnknownModel:
        printError(QStringLiteral("qvtool flash: ") + message);
        co_return ExitUsage;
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
    table.append({QStringLiteral("flash"), Synopsis, runFlash});
}

} // namespace qv::cli
