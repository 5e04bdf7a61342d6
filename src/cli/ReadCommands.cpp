#include "CliCommand.h"
#include "CliDevice.h"

#include "catalog/ModelCatalog.h"
#include "device/ChannelReader.h"
#include "i18n/Translations.h"
#include "link/PortStatus.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qv::cli {

namespace {

const QString ReadSynopsis = QStringLiteral("read --port P [--model ID] --channel C [--json]");

struct ReadOptions
{
    QString port;
    QString model;
    QString channel;
    bool json = false;
};

// Parses the options; nothing (after a message) on wrong usage.
std::optional<ReadOptions> parseReadOptions(const QStringList &args)
{
    ReadOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--json")) {
            options.json = true;
            continue;
        }
        QString *target = arg == QLatin1String("--port")      ? &options.port
                          : arg == QLatin1String("--model")   ? &options.model
                          : arg == QLatin1String("--channel") ? &options.channel
                                                              : nullptr;
        if (!target) {
            printError(QStringLiteral("qvtool read: unknown option \"%1\"").arg(arg));
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            printError(QStringLiteral("qvtool read: %1 needs a value").arg(arg));
            return std::nullopt;
        }
        *target = args.at(++i);
    }
    if (options.port.isEmpty() || options.channel.isEmpty()) {
        printError(QStringLiteral("qvtool read: --port and --channel are required"));
        return std::nullopt;
    }
    return options;
}

QString deviceFailure(const QString &portName)
{
    const LinkError error = lastPortError(portName);
    if (!error.ok())
        return describePortError(portName, error);
    return QStringLiteral("no answer from %1").arg(portName);
}

void printResult(const ChannelReader &reader, const QString &channelText, bool json)
{
    const ModelDescription &model = reader.model();
    if (json) {
        QJsonObject keyTexts;
        for (const QString &slot : model.functions)
            keyTexts.insert(slot, reader.keyTexts().value(slot));
        QJsonObject params;
        for (const ParamDefault &p : model.params)
            params.insert(p.key, reader.params().value(p.key));
        QJsonObject root;
        root.insert(QStringLiteral("model"), model.id);
        root.insert(QStringLiteral("channel"), channelText);
        root.insert(QStringLiteral("keyTexts"), keyTexts);
        root.insert(QStringLiteral("params"), params);
        printOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)).trimmed());
        return;
    }
    printOut(QStringLiteral("model: %1").arg(model.id));
    printOut(QStringLiteral("channel: %1").arg(channelText));
    printOut(QStringLiteral("keys:"));
    for (const QString &slot : model.functions) {
        const QString text = reader.keyTexts().value(slot);
        // A slot the dump never mentioned still shows its name.
        printOut(QStringLiteral("  ") + (text.isEmpty() ? slot + QStringLiteral(" : ") : text));
    }
    printOut(QStringLiteral("params:"));
    for (const ParamDefault &p : model.params)
        printOut(QStringLiteral("  %1: %2").arg(p.key).arg(reader.params().value(p.key)));
}

QCoro::Task<int> runRead(QStringList args)
{
    const std::optional<ReadOptions> options = parseReadOptions(args);
    if (!options)
        co_return ExitUsage;

    const ResolvedModel resolved = co_await resolveModel(QStringLiteral("read"), options->port, options->model);
    if (resolved.silent)
        printError(QStringLiteral("qvtool read: could not identify the device: %1").arg(deviceFailure(options->port)));
    if (!resolved.model)
        co_return resolved.exitCode;
    const ModelDescription *model = resolved.model;

    if (model->channelIndex(options->channel) < 0) {
        printError(QStringLiteral("qvtool read: %1 has no channel \"%2\" (channels: %3)")
                       .arg(model->name, options->channel, model->channels.join(QStringLiteral(", "))));
        co_return ExitUsage;
    }

    ChannelReader reader(*model, options->port);
    const ChannelReadResult result = co_await reader.changeChannel(options->channel);
    if (!result.ok()) {
        printError(QStringLiteral("qvtool read: %1 (%2)")
                       .arg(Translations::text(result.messageKey), deviceFailure(options->port)));
        co_return ExitDeviceFailed;
    }
    printResult(reader, options->channel, options->json);
    co_return ExitOk;
}

} // namespace

void registerReadCommands(CommandTable &table)
{
    table.append({QStringLiteral("read"), ReadSynopsis, runRead});
}

} // namespace qv::cli
