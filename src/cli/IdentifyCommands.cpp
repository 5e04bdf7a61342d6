// qvtool identify: the identification run of the home screen's cards, on one port.
#include "CliCommand.h"
#include "CliDevice.h"

#include "device/DeviceIdentification.h"
#include "device/FirmwareDownload.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace qv::cli {

namespace {

const QString IdentifySynopsis = QStringLiteral("identify --port P [--json] [--verbose]");

// Sends what the run prints as diagnostics (link, web, download) to standard error under
// --verbose, and nowhere otherwise, while it lasts: standard output carries the result alone.
class DiagnosticsToStderr
{
public:
    explicit DiagnosticsToStderr(bool verbose)
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        const int target = verbose ? STDERR_FILENO : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && target >= 0)
            ::dup2(target, STDOUT_FILENO);
        if (target >= 0 && target != STDERR_FILENO)
            ::close(target);
    }
    ~DiagnosticsToStderr()
    {
        std::fflush(stdout);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
        }
    }

private:
    int m_saved = -1;
};

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

void printIdentity(const DeviceIdentity &id, bool json)
{
    if (json) {
        QJsonObject object;
        object.insert(QStringLiteral("model"), id.modelId);
        object.insert(QStringLiteral("version"), id.version.toInt());
        object.insert(QStringLiteral("variant"), id.variant);
        object.insert(QStringLiteral("minimumVersion"), id.minimumVersion);
        object.insert(QStringLiteral("latestVersion"), id.latestKnown ? QJsonValue(id.latestVersion) : QJsonValue());
        object.insert(QStringLiteral("needsUpdate"), id.needsUpdate);
        object.insert(QStringLiteral("usable"), id.usable);
        printOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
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
    runOptions.downloadFirmware = [download](QString modelId, int latest) -> QCoro::Task<QString> {
        download->emplace(downloadLatestFirmware(modelId, latest));
        co_return QString();
    };

    IdentificationOutcome outcome;
    DeviceIdentity identity;
    {
        DiagnosticsToStderr redirect(args.isSet(QStringLiteral("verbose")));
        DeviceIdentification identification(port, runOptions);
        outcome = co_await identification.deviceConfirm();
        identity = identification.identity();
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
