// qvtool identify: the identification run of the home screen's cards, on one port.
#include "CliCommand.h"

#include "device/DeviceIdentification.h"
#include "device/FirmwareDownload.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace qv::cli {

namespace {

const QString IdentifySynopsis = QStringLiteral("identify --port P [--json]");

struct IdentifyOptions
{
    QString port;
    bool json = false;
};

std::optional<IdentifyOptions> parseIdentifyOptions(const QStringList &args)
{
    IdentifyOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--json")) {
            options.json = true;
        } else if (arg == QLatin1String("--port")) {
            if (i + 1 >= args.size()) {
                printError(QStringLiteral("qvtool identify: --port needs a value"));
                return std::nullopt;
            }
            options.port = args.at(++i);
        } else {
            printError(QStringLiteral("qvtool identify: unknown option \"%1\"").arg(arg));
            return std::nullopt;
        }
    }
    if (options.port.isEmpty()) {
        printError(QStringLiteral("qvtool identify: --port NAME is required"));
        return std::nullopt;
    }
    return options;
}

// Sends what the run prints as diagnostics (link, web, download) to standard error while it
// lasts, so standard output carries the result alone.
class DiagnosticsToStderr
{
public:
    DiagnosticsToStderr()
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        if (m_saved >= 0)
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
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
    printOut(QStringLiteral("model: ") + id.modelId);
    printOut(QStringLiteral("version: ") + id.version);
    printOut(QStringLiteral("variant: ") + id.variant);
    printOut(QStringLiteral("minimum version: ") + QString::number(id.minimumVersion));
    printOut(QStringLiteral("latest version: ")
             + (id.latestKnown ? QString::number(id.latestVersion) : QStringLiteral("unknown")));
    printOut(QStringLiteral("needs update: ") + yesNo(id.needsUpdate));
    printOut(QStringLiteral("usable: ") + yesNo(id.usable));
}

QCoro::Task<int> runIdentify(QStringList args)
{
    const std::optional<IdentifyOptions> options = parseIdentifyOptions(args);
    if (!options)
        co_return ExitUsage;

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
        DiagnosticsToStderr redirect;
        DeviceIdentification identification(options->port, runOptions);
        outcome = co_await identification.deviceConfirm();
        identity = identification.identity();
        if (*download) {
            const QString written = co_await std::move(**download);
            if (!written.isEmpty())
                printError(QStringLiteral("newer firmware stored in ") + written);
        }
    }
    if (outcome != IdentificationOutcome::Identified) {
        printError(QStringLiteral("qvtool identify: the device on %1 does not answer").arg(options->port));
        co_return ExitDeviceFailed;
    }
    printIdentity(identity, options->json);
    co_return ExitOk;
}

} // namespace

void registerIdentifyCommands(CommandTable &table)
{
    table.append(CliCommand{QStringLiteral("identify"), IdentifySynopsis, runIdentify});
}

} // namespace qv::cli
