/*
 * Reads one channel of a device and prints its key texts and parameters, as plain lines or as
 * JSON. The entry appended to the command table leads to runRead, which checks the options, opens
 * the device and awaits a ChannelReader. That same reader then goes to printResult, so it must
 * have finished a successful read first: the result object only tells success or the message key,
 * while the values stay in the reader.
 */
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliJson.h"

#include "catalog/ModelCatalog.h"
#include "device/ChannelReader.h"
#include "i18n/Translations.h"
#include "keys/KeyAssignment.h"

#include <QJsonObject>

namespace qv::cli {

namespace {

const QString ReadSynopsis = QStringLiteral("read --port P [--model ID] --channel C [--json]");

// Both forms walk the model's lists, not the reader's, so a slot or parameter that the read did
// not supply still gets an entry. The text form keeps the model's order; a QJsonObject sorts its
// keys by name.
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
        printJson(root);
        return;
    }
    printOut(QStringLiteral("model: %1").arg(model.id));
    printOut(QStringLiteral("channel: %1").arg(channelText));
    printOut(QStringLiteral("keys:"));
    for (const QString &slot : model.functions) {
        const QString text = reader.keyTexts().value(slot);
        // A slot the dump never mentioned still shows its name.
        printOut(QStringLiteral("  ") + (text.isEmpty() ? KeyAssignment{slot, {}}.text() : text));
    }
    printOut(QStringLiteral("params:"));
    for (const ParamDefault &p : model.params)
        printOut(QStringLiteral("  %1: %2").arg(p.key).arg(reader.params().value(p.key)));
}

QCoro::Task<int> runRead(CliArgs args)
{
    // An option given with an empty value counts as missing, and a stray bare word is refused with
    // the same message.
    if (args.value(QStringLiteral("port")).isEmpty() || args.value(QStringLiteral("channel")).isEmpty() || !args.positional.isEmpty()) {
        printError(QStringLiteral("qvtool read: --port and --channel are required"));
        co_return ExitUsage;
    }
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok())
        co_return device.exitCode;

    // device.model is dereferenced here, so the ok() check has to stay ahead of it.
    ChannelReader reader(*device.model, device.port);
    const ChannelReadResult result = co_await reader.changeChannel(device.channel);
    if (!result.ok())
        co_return deviceFailed(args.command, Translations::text(result.messageKey), device.port);
    printResult(reader, device.channel, args.isSet(QStringLiteral("json")));
    co_return ExitOk;
}

} // namespace

void registerReadCommands(CommandTable &table)
{
    // The "=" ending marks an option that carries a value; json is a bare flag, asked for with
    // isSet.
    table.append({QStringLiteral("read"), ReadSynopsis,
                  {QStringLiteral("port="), QStringLiteral("model="), QStringLiteral("channel="), QStringLiteral("json")}, runRead});
}

} // namespace qv::cli
