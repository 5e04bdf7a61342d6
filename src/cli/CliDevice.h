#pragma once

#include "CliCommand.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace qv {
struct ModelDescription;
}

namespace qv::cli {

// The model `id` names; prints "qvtool <command>: unknown model ..." when there is none.
const ModelDescription *modelFromOption(const QString &command, const QString &id);

// What a device command works on, once the shared first step has found it.
struct DeviceTarget
{
    QString port;
    const ModelDescription *model = nullptr;
    QString channel;       // --channel, or the model's first channel when not given
    int exitCode = ExitOk; // why there is no model

    bool ok() const { return model != nullptr; }
};

// The first step of every command on a device: --port is required, the port must exist, the
// model comes from --model or else from asking the device ("ready;"), and a --channel must be one
// of the model's. With --model the device is asked all the same: another model answering ends
// the command with ExitUsage before anything else is sent. Prints the one-line reason when there is no device to work on.
// `args` by reference: the caller awaits at once and keeps it; a by-value argument built inside
// the co_await expression is destroyed twice by g++ 12.
QCoro::Task<DeviceTarget> openDevice(const CliArgs &args);

// The build variant ("std", "lh", ...) from "direction;"; "" when the device does not say.
QCoro::Task<QString> askVariant(QString portName, QString modelId);

// The one-line cause of a failed exchange on `port`: a missing port, a permission problem with
// its fix, or no answer.
QString failureCause(const QString &port);

// The one-line cause for a device that named no model of the catalogue (a garbled first answer).
QString unknownModelCause(const QString &port, const QString &modelId);

// "qvtool <command>: the device on <port> is <answered>, not <expected>; nothing was written"
// on standard error; gives ExitUsage (the operation was refused, nothing was sent).
int otherDevice(const QString &command, const QString &port, const QString &answered, const QString &expected);

// The model of a backup folder (or a snapshot, which is one): --model, else the one its manifest
// names; nullptr when neither gives one (--model's problem is printed, a folder's is not).
const ModelDescription *backupModel(const CliArgs &args, const QString &folder);

// The text of a preset: NAME in the model's preset folder, or a file path. Nothing (after
// "qvtool <command>: no preset ..." on standard error) when it cannot be read.
QCoro::Task<std::optional<QString>> readPresetText(QString command, QString name, QString modelId);

// "qvtool <command>: <what> (<cause>)" on standard error; gives ExitDeviceFailed.
int deviceFailed(const QString &command, const QString &what, const QString &port);

} // namespace qv::cli
