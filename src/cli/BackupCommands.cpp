// qvtool backup and restore: every channel of a device to a folder and back; and the history of
// automatic snapshots, listed and restored.
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliJson.h"

#include "catalog/ModelDescription.h"
#include "device/DeviceIdentification.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"
#include "platform/UserFiles.h"
#include "settings/DeviceBackup.h"
#include "settings/SnapshotStore.h"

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
    // Rests on the device alone, so openBackup() counts on a DeviceTarget that was never opened
    // being not ok.
    bool ok() const { return device.ok(); }
};

// Takes the arguments by reference, which must stay valid while the task is suspended: the callers
// await it at once and hold the arguments in their own frames.
QCoro::Task<BackupStart> openBackup(const CliArgs &args)
{
    BackupStart start;
    // Checked before openDevice(), so a wrong command line does not touch the port.
    if (args.positional.size() != 1) {
        printError(QStringLiteral("qvtool %1: give --port P and one DIR").arg(args.command));
        start.exitCode = ExitUsage;
        co_return start;
    }
    start.folder = args.positional.first();
    start.device = co_await openDevice(args);
    // Copied on success as well; callers look at it only when ok() is false.
    start.exitCode = start.device.exitCode;
    co_return start;
}

// The channels done, on standard error as they come.
void reportProgress(DeviceBackup &backup, const QString &command)
{
    // The lambda holds its own copy of the command name, since it runs later, while the backup or
    // restore is under way. Progress stays off standard output, where the JSON report goes.
    QObject::connect(&backup, &DeviceBackup::progress, [command](int done, int total) {
        printError(QStringLiteral("qvtool %1: %2/%3 channels").arg(command).arg(done).arg(total));
    });
}

// The arguments come by value because a coroutine outlives the call that started it; a reference
// could dangle after the first suspension.
QCoro::Task<int> runBackup(CliArgs args)
{
    const BackupStart start = co_await openBackup(args);
    if (!start.ok())
        co_return start.exitCode;
    const ModelDescription *model = start.device.model;
    DeviceBackup backup(*model, start.device.port);
    // The variant is asked for and set before backup() starts, and the JSON report names the same
    // one.
    const QString variant = co_await askVariant(start.device.port, model->id);
    backup.setVariant(variant);
    reportProgress(backup, args.command);
    const BackupResult result = co_await backup.backup(start.folder);
    switch (result.status) {
    case BackupResult::Status::Saved:
        // Only a success is reported as JSON; failures are text on standard error plus the exit
        // code.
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
        // A refusal counts as wrong usage, not as a failure of the device.
        co_return ExitUsage;
    case BackupResult::Status::OtherDevice:
        co_return otherDevice(args.command, start.device.port, result.answeredModel, model->id);
    default:
        // The remaining outcomes end alike in a device failure, but a port held by another program
        // gets the message deviceFailed() builds from the port's state rather than the one in the
        // result.
        if (lastPortError(start.device.port).kind == LinkError::Kind::PortBusy)
            co_return deviceFailed(args.command, QStringLiteral("nothing was read"), start.device.port);
        printError(QStringLiteral("qvtool backup: ") + result.message);
        co_return ExitDeviceFailed;
    }
}

// Writes the backup or snapshot `folder` onto the device of the command line.
QCoro::Task<int> restoreOnto(CliArgs args, QString folder, DeviceTarget device)
{
    // A folder that is no backup of this model is refused before the device is asked anything.
    QString refusal;
    // inspect() puts its reason into the text that is printed here.
    if (!DeviceBackup::inspect(folder, *device.model, &refusal)) {
        printError(QStringLiteral("qvtool %1: ").arg(args.command) + refusal);
        co_return ExitUsage;
    }
    DeviceBackup backup(*device.model, device.port);
    // A backup of the other build would put each key on another button.
    const QString variant = co_await askVariant(device.port, device.model->id);
    backup.setVariant(variant);
    reportProgress(backup, args.command);
    const RestoreResult result = co_await backup.restore(folder);
    // Each outcome but Confirmed returns, so the code below may take it that the right model
    // answered. There is no default case: a new outcome must return here as well, or it would pass
    // for confirmed.
    switch (result.deviceCheck) {
    case DeviceCheck::Outcome::Confirmed:
        break;
    case DeviceCheck::Outcome::OtherModel:
        co_return otherDevice(args.command, device.port, result.answeredModel, device.model->id);
    case DeviceCheck::Outcome::PortBusy:
    case DeviceCheck::Outcome::NoAnswer:
        co_return deviceFailed(args.command, QStringLiteral("nothing was restored"), device.port);
    }
    const QString prefix = QStringLiteral("qvtool %1: ").arg(args.command);
    // Looked at before ok(), because a refusal ends with the usage code and a restore that went
    // wrong with the device code.
    if (!result.refusal.isEmpty()) {
        printError(prefix + result.refusal);
        co_return ExitUsage;
    }
    if (!result.ok()) {
        // One line; what went wrong on each channel under --verbose.
        printError(prefix + result.headline());
        if (args.isSet(QStringLiteral("verbose"))) {
            for (const QString &problem : result.problems)
                printError(prefix + problem);
        }
        co_return ExitDeviceFailed;
    }
    if (args.isSet(QStringLiteral("json"))) {
        QJsonObject report;
        report.insert(QStringLiteral("model"), device.model->id);
        report.insert(QStringLiteral("folder"), folder);
        // Lists the channels the result names as restored, and is reached only when the whole
        // result is ok.
        report.insert(QStringLiteral("restored"), QJsonArray::fromStringList(result.restored));
        printJson(report);
    } else {
        printOut(result.headline());
    }
    co_return ExitOk;
}

QCoro::Task<int> runRestore(CliArgs args)
{
    const BackupStart start = co_await openBackup(args);
    if (!start.ok())
        co_return start.exitCode;
    // From here on the same path as a restore from the history; only the way the folder is found
    // differs.
    co_return co_await restoreOnto(args, start.folder, start.device);
}

QCoro::Task<int> runHistoryList(CliArgs args)
{
    if (!args.positional.isEmpty()) {
        // The argument goes through printable() before it is echoed into the message.
        printError(QStringLiteral("qvtool history list: unexpected argument \"%1\"").arg(printable(args.positional.first())));
        co_return ExitUsage;
    }
    const QString modelId = args.value(QStringLiteral("model"));
    QList<SnapshotStore::Snapshot> snapshots;
    // Asks whether the option was given, not whether its value is empty: an empty --model goes to
    // modelFromOption() instead of listing the snapshots of every model.
    if (args.isSet(QStringLiteral("model"))) {
        // Null ends the command with the usage code, and no message is printed here.
        const ModelDescription *model = modelFromOption(args.command, modelId);
        if (!model)
            co_return ExitUsage;
        snapshots = SnapshotStore::list(currentFolderPath(), model->id);
    } else {
        snapshots = SnapshotStore::listAll(currentFolderPath());
    }
    if (args.isSet(QStringLiteral("json"))) {
        QJsonArray entries;
        // The const view keeps the loop from detaching the Qt list, which could copy it.
        for (const SnapshotStore::Snapshot &snapshot : std::as_const(snapshots)) {
            QJsonObject entry;
            entry.insert(QStringLiteral("id"), snapshot.id);
            entry.insert(QStringLiteral("model"), snapshot.modelId);
            entry.insert(QStringLiteral("action"), SnapshotStore::actionName(snapshot.action));
            // Written as ISO text in the time zone the snapshot's date carries, while the plain
            // listing below converts to local time.
            entry.insert(QStringLiteral("date"), snapshot.date.toString(Qt::ISODate));
            entry.insert(QStringLiteral("channels"), QJsonArray::fromStringList(snapshot.channels));
            entry.insert(QStringLiteral("folder"), snapshot.folder);
            entries.append(entry);
        }
        QJsonObject report;
        // With no snapshots this is an empty array, and the plain listing prints no line; both end
        // with ExitOk.
        report.insert(QStringLiteral("snapshots"), entries);
        printJson(report);
        co_return ExitOk;
    }
    // One line each, newest first: ID, model, local time, action, channels.
    for (const SnapshotStore::Snapshot &snapshot : std::as_const(snapshots)) {
        // Tabs part the five fields and commas the channels within the last one, so a script can
        // split a line on tabs.
        printOut(QStringList{snapshot.id, snapshot.modelId,
                             snapshot.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                             SnapshotStore::actionName(snapshot.action), snapshot.channels.join(QLatin1Char(','))}
                     .join(QLatin1Char('\t')));
    }
    co_return ExitOk;
}

QCoro::Task<int> runHistoryRestore(CliArgs args)
{
    if (args.positional.size() != 1) {
        printError(QStringLiteral("qvtool history restore: give --port P and one ID"));
        co_return ExitUsage;
    }
    // An unknown snapshot is refused before the device is asked anything.
    const std::optional<QString> folder = SnapshotStore::find(currentFolderPath(), args.positional.first());
    // Told apart from a device failure by the usage code, and the message points to the command
    // that lists the valid IDs.
    if (!folder) {
        printError(QStringLiteral("qvtool history restore: no snapshot \"%1\" (see qvtool history list)").arg(printable(args.positional.first())));
        co_return ExitUsage;
    }
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok())
        co_return device.exitCode;
    // The folder is copied into the task's own parameter, and the optional is known to hold one
    // after the check above.
    co_return co_await restoreOnto(args, *folder, device);
}

} // namespace

// Adds one row per command: its name, the usage line, the options it takes and the coroutine that
// runs it. Handlers share one shape, CliArgs by value in and an exit code out.
void registerBackupCommands(CommandTable &table)
{
    // Names ending in "=" are the options that take a value, as the usage lines show; "json" is a
    // plain switch.
    const QStringList options{QStringLiteral("port="), QStringLiteral("model="), QStringLiteral("json")};
    table.append({QStringLiteral("backup"), QStringLiteral("backup --port P [--model ID] [--json] DIR"), options, runBackup});
    table.append({QStringLiteral("restore"), QStringLiteral("restore --port P [--model ID] [--json] DIR"), options, runRestore});
    // Has no port option, since the listing reads the snapshot store alone and opens no device.
    table.append({QStringLiteral("history list"), QStringLiteral("history list [--model ID] [--json]"),
                  {QStringLiteral("model="), QStringLiteral("json")}, runHistoryList});
    table.append({QStringLiteral("history restore"), QStringLiteral("history restore --port P [--model ID] [--json] ID"), options,
                  runHistoryRestore});
}

} // namespace qv::cli
