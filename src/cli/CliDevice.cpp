#include "CliDevice.h"

#include "catalog/ModelCatalog.h"
#include "device/DeviceCheck.h"
#include "device/DeviceIdentification.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"
#include "platform/UserFiles.h"
#include "settings/BackupManifest.h"
#include "settings/PresetStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::cli {

namespace {

constexpr int ReadyAttempts = 10;
// With --model the answer only guards against another model (asked once more should a busy
// machine delay it): a device that stays silent is left to the command, which fails on it soon
// enough (and every write checks again).
constexpr int CheckReadyAttempts = 2;
constexpr int ReadyPauseMs = 100;
constexpr int DirectionAttempts = 10;
constexpr int DirectionPauseMs = 100;

// A plain function, so the exchange's arguments are not built inside the awaiting loop's frame
// (g++ 12 has been seen to copy them from a wrong address on the second round).
QCoro::Task<int> askDirection(const QString &portName)
{
    return paramUpdate(PortHandle{portName}, QStringLiteral("direction;"));
}


// A plain function, so that the port's name is copied into the exchange before anything is
// awaited (g++ 12 mis-copies by-value arguments awaited again and again in a loop).
QCoro::Task<QString> askReady(const QString &portName)
{
    return paramUpdateStr(PortHandle{portName});
}

// A plain function for the same reason: the handle is built outside any co_await expression.
QCoro::Task<void> prepareUno4(const QString &portName)
{
    return TempForUno4(PortHandle{portName});
}

// Asks the device which model it is, as the identification does; "" when it does not answer.
QCoro::Task<QString> askModelId(QString portName, int attempts)
{
    // Another program on the port: one bounded wait, not one per question.
    const PortLock::Hold lock = co_await holdPortForOperation(portName);
    if (!lock.held())
        co_return QString();
    co_await prepareUno4(portName);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString answer = co_await askReady(portName);
        co_await waitMs(ReadyPauseMs);
        if (!answer.isEmpty())
            co_return modelIdFromAnswer(answer.trimmed());
        // Asking again cannot bring back a port that is missing or refused.
        if (lastPortError(portName).isOpenFailure())
            break;
    }
    co_return QString();
}

} // namespace

const ModelDescription *modelFromOption(const QString &command, const QString &id)
{
    const ModelDescription *model = ModelCatalog::find(id);
    if (!model)
        printError(QStringLiteral("qvtool %1: unknown model \"%2\" (models: %3)")
                       .arg(command, id, ModelCatalog::modelIds().join(QStringLiteral(", "))));
    return model;
}

QString failureCause(const QString &port)
{
    const LinkError error = lastPortError(port);
    if (!error.ok())
        return describePortError(port, error);
    return QStringLiteral("the device on %1 does not answer").arg(port);
}

QString unknownModelCause(const QString &port, const QString &modelId)
{
    return QStringLiteral("the device on %1 is \"%2\", not a known model").arg(port, printable(modelId));
}

int otherDevice(const QString &command, const QString &port, const QString &answered, const QString &expected)
{
    printError(QStringLiteral("qvtool %1: the device on %2 is %3, not %4; nothing was written")
                   .arg(command, port, printable(answered), expected));
    return ExitUsage;
}

int deviceFailed(const QString &command, const QString &what, const QString &port)
{
    printError(QStringLiteral("qvtool %1: %2 (%3)").arg(command, what, failureCause(port)));
    return ExitDeviceFailed;
}

QCoro::Task<DeviceTarget> openDevice(const CliArgs &args)
{
    DeviceTarget target;
    target.port = args.value(QStringLiteral("port"));
    if (target.port.isEmpty()) {
        printError(QStringLiteral("qvtool %1: --port NAME is required").arg(args.command));
        target.exitCode = ExitUsage;
        co_return target;
    }
    const QString modelOption = args.value(QStringLiteral("model"));
    if (!modelOption.isEmpty()) {
        target.model = modelFromOption(args.command, modelOption);
        if (!target.model) {
            target.exitCode = ExitUsage;
            co_return target;
        }
    }
    // A device path that is not there needs no question to the device.
    if (target.port.startsWith(QLatin1Char('/')) && !QFileInfo::exists(target.port)) {
        target.model = nullptr;
        printError(QStringLiteral("qvtool %1: %2")
                       .arg(args.command, describePortError(target.port, LinkError::make(LinkError::Kind::NoSuchPort, QString()))));
        target.exitCode = ExitDeviceFailed;
        co_return target;
    }
    if (!modelOption.isEmpty()) {
        // The model given must be the one on the port: a device of another model gets nothing
        // in this model's format. A device that names no model is left to the command (a write
        // checks it again and refuses it).
        const QString id = co_await askModelId(target.port, CheckReadyAttempts);
        const ModelDescription *answered = ModelCatalog::byId(id);
        if (answered && answered != target.model) {
            printError(QStringLiteral("qvtool %1: the device on %2 is %3, not %4; nothing was sent")
                           .arg(args.command, target.port, answered->id, target.model->id));
            target.model = nullptr;
            target.exitCode = ExitUsage;
            co_return target;
        }
        if (lastPortError(target.port).kind == LinkError::Kind::PortBusy) {
            printError(QStringLiteral("qvtool %1: %2").arg(args.command, failureCause(target.port)));
            target.model = nullptr;
            target.exitCode = ExitDeviceFailed;
            co_return target;
        }
    } else {
        const QString id = co_await askModelId(target.port, ReadyAttempts);
        target.model = ModelCatalog::find(id);
        if (id.isEmpty()) {
            printError(QStringLiteral("qvtool %1: %2").arg(args.command, failureCause(target.port)));
            target.exitCode = ExitDeviceFailed;
        } else if (!target.model) {
            printError(QStringLiteral("qvtool %1: %2").arg(args.command, unknownModelCause(target.port, id)));
            target.exitCode = ExitDeviceFailed;
        }
    }
    if (!target.model)
        co_return target;
    target.channel = args.value(QStringLiteral("channel"));
    if (target.channel.isEmpty())
        target.channel = target.model->channels.value(0);
    if (target.model->channelIndex(target.channel) < 0) {
        printError(QStringLiteral("qvtool %1: %2 has no channel \"%3\" (channels: %4)")
                       .arg(args.command, target.model->name, printable(target.channel),
                            target.model->channels.join(QStringLiteral(", "))));
        target.model = nullptr;
        target.exitCode = ExitUsage;
    }
    co_return target;
}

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


const ModelDescription *backupModel(const CliArgs &args, const QString &folder)
{
    if (args.isSet(QStringLiteral("model")))
        return modelFromOption(args.command, args.value(QStringLiteral("model")));
    QFile file(QDir(folder).filePath(BackupManifest::FileName));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const std::optional<BackupManifest> manifest = BackupManifest::fromJson(file.read(MaxUserFileBytes));
    return manifest ? ModelCatalog::find(manifest->modelId) : nullptr;
}

QCoro::Task<std::optional<QString>> readPresetText(QString command, QString name, QString modelId)
{
    const QString userFolder = co_await getCurrentFolder();
    const QString path = PresetStore::isSafeName(name) && !QFileInfo::exists(name)
                             ? PresetStore(PresetStore::folderFor(userFolder, modelId)).pathOf(name)
                             : name;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("qvtool %1: no preset \"%2\" for %3").arg(command, printable(name), modelId));
        co_return std::nullopt;
    }
    co_return QString::fromUtf8(file.read(MaxUserFileBytes));
}

} // namespace qv::cli
