// qvtool identify: the identification run of the home screen's cards, on one port.
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliDiagnostics.h"
#include "CliJson.h"

#include "catalog/ModelCatalog.h"
#include "device/DeviceIdentification.h"
#include "device/FirmwareDownload.h"

#include <QJsonObject>

#include <memory>
#include <optional>

namespace qv::cli {

namespace {

// Runs one identification on a port, waits for a firmware download it may have started, and prints
// the identity as text lines or as one JSON object. The download callback and runIdentify share a
// slot in which the running download is kept until it can be awaited. Failure to identify and an
// unknown model are sorted out first, so printIdentity only gets the identity of a known model.
const QString IdentifySynopsis = QStringLiteral("identify --port P [--json] [--verbose]");

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

void printIdentity(const DeviceIdentity &id, bool json)
{
    if (json) {
        QJsonObject object;
        object.insert(QStringLiteral("model"), id.modelId);
        // The version is held as text and becomes a JSON number here; text that is no whole number
        // would give 0.
        object.insert(QStringLiteral("firmwareVersion"), id.version.toInt());
        object.insert(QStringLiteral("variant"), id.variant);
        object.insert(QStringLiteral("minimumVersion"), id.minimumVersion);
        // An unknown latest version is written as null, so a reader cannot take it for a real
        // version number. The text output says "unknown" instead.
        object.insert(QStringLiteral("latestVersion"), id.latestKnown ? QJsonValue(id.latestVersion) : QJsonValue());
        object.insert(QStringLiteral("needsUpdate"), id.needsUpdate);
        object.insert(QStringLiteral("usable"), id.usable);
        printJson(object);
        return;
    }
    printOut(QStringLiteral("model: ") + printable(id.modelId));
    printOut(QStringLiteral("version: ") + id.version);
    printOut(QStringLiteral("variant: ") + printable(id.variant));
    printOut(QStringLiteral("minimum version: ") + QString::number(id.minimumVersion));
    printOut(QStringLiteral("latest version: ")
             + (id.latestKnown ? QString::number(id.latestVersion) : QStringLiteral("unknown")));
    printOut(QStringLiteral("needs update: ") + yesNo(id.needsUpdate));
    printOut(QStringLiteral("usable: ") + yesNo(id.usable));
}

QCoro::Task<int> runIdentify(CliArgs args)
{
    const QString port = args.value(QStringLiteral("port"));
    if (port.isEmpty() || !args.positional.isEmpty()) {
        printError(QStringLiteral("qvtool identify: --port NAME is required"));
        co_return ExitUsage;
    }

    // The card lets the firmware download run on; here it is awaited, so that the program
    // does not end in the middle of it.
    auto download = std::make_shared<std::optional<QCoro::Task<QString>>>();
    IdentificationOptions runOptions;
    // Answers at once with an empty path, so the identification does not wait for the download. A
    // QCoro task starts running when it is created, so the download is already under way while its
    // task sits in the shared slot.
    runOptions.downloadFirmware = [download](QString modelId, int latest) -> QCoro::Task<QString> {
        download->emplace(downloadLatestFirmware(modelId, latest));
        co_return QString();
    };

    IdentificationOutcome outcome;
    DeviceIdentity identity;
    {
        // The redirect covers the download too, because that is awaited inside the same block.
        DiagnosticsToStderr redirect(args.isSet(QStringLiteral("verbose")));
        DeviceIdentification identification(port, runOptions);
        outcome = co_await identification.deviceConfirm();
        // Copied out because the identification object is destroyed at the end of the block, while
        // the identity is needed after it.
        identity = identification.identity();
        // The slot is empty when the callback was not called; then there is nothing to wait for.
        if (*download) {
            const QString written = co_await std::move(**download);
            if (!written.isEmpty())
                printError(QStringLiteral("newer firmware stored in ") + written);
        }
    }
    if (outcome != IdentificationOutcome::Identified) {
        printError(QStringLiteral("qvtool identify: ") + failureCause(port));
        co_return ExitDeviceFailed;
    }
    // The device did answer here, so the message can name the model id it gave.
    if (!identity.knownModel) {
        printError(QStringLiteral("qvtool identify: ") + unknownModelCause(port, identity.modelId));
        co_return ExitDeviceFailed;
    }
    printIdentity(identity, args.isSet(QStringLiteral("json")));
    co_return ExitOk;
}

} // namespace

void registerIdentifyCommands(CommandTable &table)
{
    table.append(CliCommand{QStringLiteral("identify"), IdentifySynopsis, {QStringLiteral("port="), QStringLiteral("json")}, runIdentify});
}

} // namespace qv::cli
