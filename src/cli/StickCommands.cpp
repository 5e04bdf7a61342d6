// qvtool stick: the stick adjustment of the Device Menu, over the same workflow as its screen.
#include "CliCommand.h"
#include "CliDevice.h"

#include "catalog/ModelCatalog.h"
#include "device/StickCalibration.h"
#include "link/PortStatus.h"


namespace qv::cli {

namespace {

const QString Synopsis = QStringLiteral("stick neutral|angle|default --port P [--model ID] [--verbose]");

// The catalogue's message on one line ("Error:\nCalibration Error." -> "Error: Calibration Error.").
QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Starts with a space because runStick appends it straight to the message: neutral with 12 and -3
// gives " (offsets X 12, Y -3)". The default action, or a value count that doesn't fit the action,
// gives an empty string, so at() never reads past the list.
QString valuesText(const QString &action, const QList<int> &values)
{
    if (action == QLatin1String("neutral") && values.size() == 2)
        return QStringLiteral(" (offsets X %1, Y %2)").arg(values.at(0)).arg(values.at(1));
    if (action == QLatin1String("angle") && values.size() == 1)
        return QStringLiteral(" (angle %1)").arg(values.at(0));
    return QString();
}

// The strings are taken by value so that the coroutine owns its copies while it is suspended.
QCoro::Task<StickResult> runAction(QString action, QString port, QString modelId)
{
    if (action == QLatin1String("neutral"))
        co_return co_await StickCalibration::neutral(port, modelId);
    if (action == QLatin1String("angle"))
        co_return co_await StickCalibration::angle(port, modelId);
    // Every other word ends up here, so the caller must have checked the action first; otherwise a
    // misspelt one would run the defaults.
    co_return co_await StickCalibration::defaults(port, modelId);
}

QCoro::Task<int> runStick(CliArgs args)
{
    const QStringList actions{QStringLiteral("neutral"), QStringLiteral("angle"), QStringLiteral("default")};
    // The size test comes first, so first() is never called on an empty list.
    if (args.positional.size() != 1 || !actions.contains(args.positional.first())) {
        printError(QStringLiteral("usage: qvtool ") + Synopsis);
        co_return ExitUsage;
    }
    const QString action = args.positional.first();
    const DeviceTarget device = co_await openDevice(args);
    // device.model is dereferenced below, so a failed open has to leave here, with the exit code
    // it brought.
    if (!device.ok())
        co_return device.exitCode;
    // Checked before runAction, so a model without a stick ends as a usage error and no adjustment
    // starts.
    if (!StickCalibration::stickModel(device.model->id)) {
        printError(QStringLiteral("qvtool stick: %1 has no stick adjustment").arg(device.model->name));
        co_return ExitUsage;
    }

    const StickResult result = co_await runAction(action, device.port, device.model->id);
    const QString message = oneLine(result.message()) + valuesText(action, result.values);
    switch (result.outcome) {
    case StickOutcome::Applied:
        printOut(message);
        co_return ExitOk;
    case StickOutcome::WriteFailed:
        co_return deviceFailed(args.command, message, device.port);
    case StickOutcome::OtherDevice:
        co_return otherDevice(args.command, device.port, result.answeredModel, device.model->id);
    case StickOutcome::TooFewReadings:
        // Not one reading answered, or the device went away while it was read: the device
        // failed, the readings were not refused.
        if (result.answered == 0 || lastPortError(device.port).isFinal()) {
            co_return deviceFailed(args.command, message, device.port);
        }
        printError(QStringLiteral("qvtool stick: ") + message);
        co_return ExitUsage;
    case StickOutcome::OutOfRange:
    case StickOutcome::Stopped:
        printError(QStringLiteral("qvtool stick: ") + message);
        co_return ExitUsage;
    }
    // Each case above returns, so this is reached only for an outcome the switch doesn't list.
    co_return ExitUsage;
}

} // namespace

void registerStickCommands(CommandTable &table)
{
    table.append({QStringLiteral("stick"), Synopsis, {QStringLiteral("port="), QStringLiteral("model=")}, runStick});
}

} // namespace qv::cli
