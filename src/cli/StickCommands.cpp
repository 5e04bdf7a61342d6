// qvtool stick: the stick adjustment of the Device Menu, over the same workflow as its screen.
#include "CliCommand.h"
#include "CliDevice.h"

#include "catalog/ModelCatalog.h"
#include "device/StickCalibration.h"
#include "link/LinkConsole.h"

#include <optional>

namespace qv::cli {

namespace {

const QString Synopsis = QStringLiteral("stick neutral|angle|default --port P [--model ID] [--verbose]");

struct StickArgs
{
    QString action;
    QString port;
    QString model;
    bool verbose = false;
};

std::optional<StickArgs> parseStickArgs(const QStringList &args)
{
    StickArgs parsed;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--verbose")) {
            parsed.verbose = true;
        } else if (arg == QLatin1String("--port") || arg == QLatin1String("--model")) {
            if (i + 1 >= args.size()) {
                printError(QStringLiteral("qvtool stick: %1 needs a value").arg(arg));
                return std::nullopt;
            }
            (arg == QLatin1String("--port") ? parsed.port : parsed.model) = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            printError(QStringLiteral("qvtool stick: unknown option \"%1\"").arg(arg));
            return std::nullopt;
        } else {
            positional << arg;
        }
    }
    const QStringList actions{QStringLiteral("neutral"), QStringLiteral("angle"), QStringLiteral("default")};
    if (positional.size() != 1 || !actions.contains(positional.first())) {
        printError(QStringLiteral("usage: qvtool ") + Synopsis);
        return std::nullopt;
    }
    parsed.action = positional.first();
    if (parsed.port.isEmpty()) {
        printError(QStringLiteral("qvtool stick: --port NAME is required"));
        return std::nullopt;
    }
    return parsed;
}

// The catalogue's message on one line ("Error:\nCalibration Error." -> "Error: Calibration Error.").
QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString valuesText(const QString &action, const QList<int> &values)
{
    if (action == QLatin1String("neutral") && values.size() == 2)
        return QStringLiteral(" (offsets X %1, Y %2)").arg(values.at(0)).arg(values.at(1));
    if (action == QLatin1String("angle") && values.size() == 1)
        return QStringLiteral(" (angle %1)").arg(values.at(0));
    return QString();
}

QCoro::Task<StickResult> runAction(QString action, QString port, QString modelId)
{
    if (action == QLatin1String("neutral"))
        co_return co_await StickCalibration::neutral(port, modelId);
    if (action == QLatin1String("angle"))
        co_return co_await StickCalibration::angle(port, modelId);
    co_return co_await StickCalibration::defaults(port, modelId);
}

QCoro::Task<int> runStick(QStringList args)
{
    const std::optional<StickArgs> parsed = parseStickArgs(args);
    if (!parsed)
        co_return ExitUsage;
    // The link's diagnostic lines would bury the one-line result; --verbose shows them on stderr.
    setLinkConsoleSink([verbose = parsed->verbose](const QString &line) {
        if (verbose)
            printError(line);
    });

    const ResolvedModel resolved = co_await resolveModel(QStringLiteral("stick"), parsed->port, parsed->model);
    if (resolved.silent)
        printError(QStringLiteral("qvtool stick: the device on %1 does not answer").arg(parsed->port));
    if (!resolved.model)
        co_return resolved.exitCode;
    if (!StickCalibration::stickModel(resolved.model->id)) {
        printError(QStringLiteral("qvtool stick: %1 has no stick adjustment").arg(resolved.model->name));
        co_return ExitUsage;
    }

    const StickResult result = co_await runAction(parsed->action, parsed->port, resolved.model->id);
    const QString message = oneLine(result.message()) + valuesText(parsed->action, result.values);
    switch (result.outcome) {
    case StickOutcome::Applied:
        printOut(message);
        co_return ExitOk;
    case StickOutcome::WriteFailed:
        printError(QStringLiteral("qvtool stick: ") + message);
        co_return ExitDeviceFailed;
    case StickOutcome::TooFewReadings:
        // Not one reading answered: the device failed, the readings were not refused.
        if (result.answered == 0) {
            printError(QStringLiteral("qvtool stick: the device on %1 does not answer (%2)").arg(parsed->port, message));
            co_return ExitDeviceFailed;
        }
        printError(QStringLiteral("qvtool stick: ") + message);
        co_return ExitUsage;
    case StickOutcome::OutOfRange:
    case StickOutcome::Stopped:
        printError(QStringLiteral("qvtool stick: ") + message);
        co_return ExitUsage;
    }
    co_return ExitUsage;
}

} // namespace

void registerStickCommands(CommandTable &table)
{
    table.append({QStringLiteral("stick"), Synopsis, runStick});
}

} // namespace qv::cli
