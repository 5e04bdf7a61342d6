// qvtool backup and restore: every channel of a device to a folder and back.
#include "CliCommand.h"
#include "CliDevice.h"

#include "catalog/ModelDescription.h"
#include "device/DeviceIdentification.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"
#include "settings/DeviceBackup.h"

#include <QCommandLineParser>

#include <optional>

namespace qv::cli {

namespace {

constexpr int DirectionAttempts = 10;
constexpr int DirectionPauseMs = 100;

struct Arguments
{
    QString port;
    QString model;
    QString folder;
};

// "--port P [--model ID] DIR"; nothing (after a message) on wrong usage.
std::optional<Arguments> parseArguments(const QString &command, const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("P"));
    const QCommandLineOption model(QStringLiteral("model"), QString(), QStringLiteral("ID"));
    parser.addOption(port);
    parser.addOption(model);
    if (!parser.parse(QStringList{QStringLiteral("qvtool")} + args)) {
        printError(QStringLiteral("qvtool %1: %2").arg(command, parser.errorText()));
        return std::nullopt;
    }
    if (!parser.isSet(port) || parser.positionalArguments().size() != 1) {
        printError(QStringLiteral("qvtool %1: give --port P and one DIR").arg(command));
        return std::nullopt;
    }
    return Arguments{parser.value(port), parser.value(model), parser.positionalArguments().first()};
}

// A plain function, so the exchange's arguments are not built inside the awaiting loop's frame
// (g++ 12 has been seen to copy them from a wrong address on the second round).
QCoro::Task<int> askDirection(const QString &portName)
{
    return paramUpdate(PortHandle{portName}, QStringLiteral("direction;"));
}

// The build variant for the manifest, from "direction;"; "" when the device does not say.
QCoro::Task<QString> askVariant(QString portName, QString modelId)
{
    for (int attempt = 0; attempt < DirectionAttempts; ++attempt) {
        const int answer = co_await askDirection(portName);
        co_await waitMs(DirectionPauseMs);
        if (answer != NoAnswer)
            co_return variantFromDirection(modelId, answer);
    }
    co_return QString();
}

QCoro::Task<const ModelDescription *> deviceModel(QString command, Arguments arguments, int *exitCode)
{
    const ResolvedModel resolved = co_await resolveModel(command, arguments.port, arguments.model);
    if (resolved.silent)
        printError(QStringLiteral("qvtool %1: the device on %2 does not answer").arg(command, arguments.port));
    *exitCode = resolved.exitCode;
    co_return resolved.model;
}

void printProgress(const QString &command, int done, int total)
{
    printError(QStringLiteral("qvtool %1: %2/%3 channels").arg(command).arg(done).arg(total));
}

QCoro::Task<int> runBackup(QStringList args)
{
    const QString command = QStringLiteral("backup");
    const std::optional<Arguments> arguments = parseArguments(command, args);
    if (!arguments)
        co_return ExitUsage;
    int exitCode = ExitOk;
    const ModelDescription *model = co_await deviceModel(command, *arguments, &exitCode);
    if (!model)
        co_return exitCode;
    DeviceBackup backup(*model, arguments->port);
    const QString variant = co_await askVariant(arguments->port, model->id);
    backup.setVariant(variant);
    QObject::connect(&backup, &DeviceBackup::progress, [command](int done, int total) { printProgress(command, done, total); });
    const BackupResult result = co_await backup.backup(arguments->folder);
    switch (result.status) {
    case BackupResult::Status::Saved:
        printOut(result.message);
        co_return ExitOk;
    case BackupResult::Status::Refused:
        printError(QStringLiteral("qvtool backup: ") + result.message);
        co_return ExitUsage;
    default:
        printError(QStringLiteral("qvtool backup: ") + result.message);
        co_return ExitDeviceFailed;
    }
}

QCoro::Task<int> runRestore(QStringList args)
{
    const QString command = QStringLiteral("restore");
    const std::optional<Arguments> arguments = parseArguments(command, args);
    if (!arguments)
        co_return ExitUsage;
    int exitCode = ExitOk;
    const ModelDescription *model = co_await deviceModel(command, *arguments, &exitCode);
    if (!model)
        co_return exitCode;
    DeviceBackup backup(*model, arguments->port);
    QObject::connect(&backup, &DeviceBackup::progress, [command](int done, int total) { printProgress(command, done, total); });
    const RestoreResult result = co_await backup.restore(arguments->folder);
    if (!result.refusal.isEmpty()) {
        printError(QStringLiteral("qvtool restore: ") + result.refusal);
        co_return ExitUsage;
    }
    if (!result.ok()) {
        printError(result.summary());
        co_return ExitDeviceFailed;
    }
    printOut(result.summary());
    co_return ExitOk;
}

} // namespace

void registerBackupCommands(CommandTable &table)
{
    table.append({QStringLiteral("backup"), QStringLiteral("backup --port P [--model ID] DIR"), runBackup});
    table.append({QStringLiteral("restore"), QStringLiteral("restore --port P [--model ID] DIR"), runRestore});
}

} // namespace qv::cli
