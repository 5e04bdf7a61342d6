// qvtool backup and restore: every channel of a device to a folder and back.
#include "CliCommand.h"
#include "CliDevice.h"

#include "catalog/ModelDescription.h"
#include "device/DeviceIdentification.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"
#include "settings/DeviceBackup.h"


namespace qv::cli {

namespace {

constexpr int DirectionAttempts = 10;
constexpr int DirectionPauseMs = 100;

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

void printProgress(const QString &command, int done, int total)
{
    printError(QStringLiteral("qvtool %1: %2/%3 channels").arg(command).arg(done).arg(total));
}

// One folder argument besides the options; prints the usage problem otherwise.
bool hasOneFolder(const CliArgs &args)
{
    if (args.positional.size() == 1)
        return true;
    printError(QStringLiteral("qvtool %1: give --port P and one DIR").arg(args.command));
    return false;
}

QCoro::Task<int> runBackup(CliArgs args)
{
    const QString command = args.command;
    if (!hasOneFolder(args))
        co_return ExitUsage;
    const QString folder = args.positional.first();
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok())
        co_return device.exitCode;
    const ModelDescription *model = device.model;
    DeviceBackup backup(*model, device.port);
    const QString variant = co_await askVariant(device.port, model->id);
    backup.setVariant(variant);
    QObject::connect(&backup, &DeviceBackup::progress, [command](int done, int total) { printProgress(command, done, total); });
    const BackupResult result = co_await backup.backup(folder);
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

QCoro::Task<int> runRestore(CliArgs args)
{
    const QString command = args.command;
    if (!hasOneFolder(args))
        co_return ExitUsage;
    const QString folder = args.positional.first();
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok())
        co_return device.exitCode;
    DeviceBackup backup(*device.model, device.port);
    QObject::connect(&backup, &DeviceBackup::progress, [command](int done, int total) { printProgress(command, done, total); });
    const RestoreResult result = co_await backup.restore(folder);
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
    const QStringList options{QStringLiteral("port="), QStringLiteral("model=")};
    table.append({QStringLiteral("backup"), QStringLiteral("backup --port P [--model ID] DIR"), options, runBackup});
    table.append({QStringLiteral("restore"), QStringLiteral("restore --port P [--model ID] DIR"), options, runRestore});
}

} // namespace qv::cli
