// qvtool backup and restore: every channel of a device to a folder and back.
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliJson.h"

#include "catalog/ModelDescription.h"
#include "device/DeviceIdentification.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"
#include "settings/DeviceBackup.h"

#include <QJsonArray>
#include <QJsonObject>

namespace qv::cli {

namespace {

// What backup and restore start with: one folder besides the options, then the device. When
// `device` is not ok, `exitCode` says how the command ends (the reason is printed).
struct BackupStart
{
    QString folder;
    DeviceTarget device;
    int exitCode = ExitOk;
    bool ok() const { return device.ok(); }
};

QCoro::Task<BackupStart> openBackup(const CliArgs &args)
{
    BackupStart start;
    if (args.positional.size() != 1) {
        printError(QStringLiteral("qvtool %1: give --port P and one DIR").arg(args.command));
        start.exitCode = ExitUsage;
        co_return start;
    }
    start.folder = args.positional.first();
    start.device = co_await openDevice(args);
    start.exitCode = start.device.exitCode;
    co_return start;
}

// The channels done, on standard error as they come.
void reportProgress(DeviceBackup &backup, const QString &command)
{
    QObject::connect(&backup, &DeviceBackup::progress, [command](int done, int total) {
        printError(QStringLiteral("qvtool %1: %2/%3 channels").arg(command).arg(done).arg(total));
    });
}

QCoro::Task<int> runBackup(CliArgs args)
{
    const BackupStart start = co_await openBackup(args);
    if (!start.ok())
        co_return start.exitCode;
    const ModelDescription *model = start.device.model;
    DeviceBackup backup(*model, start.device.port);
    const QString variant = co_await askVariant(start.device.port, model->id);
    backup.setVariant(variant);
    reportProgress(backup, args.command);
    const BackupResult result = co_await backup.backup(start.folder);
    switch (result.status) {
    case BackupResult::Status::Saved:
        if (args.isSet(QStringLiteral("json"))) {
            QJsonObject report;
            report.insert(QStringLiteral("model"), model->id);
            report.insert(QStringLiteral("variant"), variant);
            report.insert(QStringLiteral("folder"), result.folder);
            report.insert(QStringLiteral("channels"), QJsonArray::fromStringList(model->channels));
            printJson(report);
        } else {
            printOut(result.message);
        }
        co_return ExitOk;
    case BackupResult::Status::Refused:
        printError(QStringLiteral("qvtool backup: ") + result.message);
        co_return ExitUsage;
    case BackupResult::Status::OtherDevice:
        co_return otherDevice(args.command, start.device.port, result.answeredModel, model->id);
    default:
        if (lastPortError(start.device.port).kind == LinkError::Kind::PortBusy)
            co_return deviceFailed(args.command, QStringLiteral("nothing was read"), start.device.port);
        printError(QStringLiteral("qvtool backup: ") + result.message);
        co_return ExitDeviceFailed;
    }
}

QCoro::Task<int> runRestore(CliArgs args)
{
    const BackupStart start = co_await openBackup(args);
    if (!start.ok())
        co_return start.exitCode;
    // A folder that is no backup of this model is refused before the device is asked anything.
    QString refusal;
    if (!DeviceBackup::inspect(start.folder, *start.device.model, &refusal)) {
        printError(QStringLiteral("qvtool restore: ") + refusal);
        co_return ExitUsage;
    }
    DeviceBackup backup(*start.device.model, start.device.port);
    // A backup of the other build would put each key on another button.
    const QString variant = co_await askVariant(start.device.port, start.device.model->id);
    backup.setVariant(variant);
    reportProgress(backup, args.command);
    const RestoreResult result = co_await backup.restore(start.folder);
    switch (result.deviceCheck) {
    case DeviceCheck::Outcome::Confirmed:
        break;
    case DeviceCheck::Outcome::OtherModel:
        co_return otherDevice(args.command, start.device.port, result.answeredModel, start.device.model->id);
    case DeviceCheck::Outcome::PortBusy:
    case DeviceCheck::Outcome::NoAnswer:
        co_return deviceFailed(args.command, QStringLiteral("nothing was restored"), start.device.port);
    }
    if (!result.refusal.isEmpty()) {
        printError(QStringLiteral("qvtool restore: ") + result.refusal);
        co_return ExitUsage;
    }
    if (!result.ok()) {
        // One line; what went wrong on each channel under --verbose.
        printError(QStringLiteral("qvtool restore: ") + result.headline());
        if (args.isSet(QStringLiteral("verbose"))) {
            for (const QString &problem : result.problems)
                printError(QStringLiteral("qvtool restore: ") + problem);
        }
        co_return ExitDeviceFailed;
    }
    if (args.isSet(QStringLiteral("json"))) {
        QJsonObject report;
        report.insert(QStringLiteral("model"), start.device.model->id);
        report.insert(QStringLiteral("folder"), start.folder);
        report.insert(QStringLiteral("restored"), QJsonArray::fromStringList(result.restored));
        printJson(report);
    } else {
        printOut(result.headline());
    }
    co_return ExitOk;
}

} // namespace

void registerBackupCommands(CommandTable &table)
{
    const QStringList options{QStringLiteral("port="), QStringLiteral("model="), QStringLiteral("json")};
    table.append({QStringLiteral("backup"), QStringLiteral("backup --port P [--model ID] [--json] DIR"), options, runBackup});
    table.append({QStringLiteral("restore"), QStringLiteral("restore --port P [--model ID] [--json] DIR"), options, runRestore});
}

} // namespace qv::cli
