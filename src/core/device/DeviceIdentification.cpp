#include "device/DeviceIdentification.h"

#include "catalog/ModelCatalog.h"
#include "device/DeviceCheck.h"
#include "device/FirmwareDownload.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLine.h"
#include "platform/Delay.h"
#include "platform/WebAccess.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>

namespace qv {

namespace {

// The pause after every question, as the device expects.
constexpr int askPauseMs = 100;

} // namespace

QString modelIdFromAnswer(const QString &readyAnswer)
{
    return readyAnswer.toLower();
}

int minimumFirmwareVersion(const QString &modelId)
{
    const ModelDescription *model = ModelCatalog::byId(modelId);
    return model ? model->minimumFirmware : 0;
}

QString variantFromDirection(const QString &modelId, int answer)
{
    // A model outside the catalogue is named as most models are.
    static const ModelDescription fallback;
    const ModelDescription *model = ModelCatalog::byId(modelId);
    return (model ? model : &fallback)->variantFromDirection(answer);
}

std::optional<int> latestVersionFromUpdateFile(const QString &text)
{
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    if (firstLine.size() <= 10)
        return std::nullopt;
    // Digits only: toInt would take "-1" or "+5" and " 7" as versions.
    const QString digits = firstLine.mid(9, firstLine.size() - 10);
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    if (!number.match(digits).hasMatch())
        return std::nullopt;
    return digits.toInt();
}

QString iconPathFor(const QString &modelId)
{
    return QStringLiteral("asset/img/icon/") + modelId + QStringLiteral(".png");
}

struct DeviceIdentification::State
{
    PortHandle port;
    Options options;
    DeviceIdentity identity;
    bool stopped = false;
    bool started = false;
};

DeviceIdentification::DeviceIdentification(QString portName, Options options)
    : m_state(std::make_shared<State>())
{
    m_state->port = PortHandle{portName};
    if (!options.fetchText)
        options.fetchText = [](QString url) { return fetchFirstLine(url); };
    if (!options.downloadFirmware)
        options.downloadFirmware = [](QString modelId, int latest) { return downloadLatestFirmware(modelId, latest); };
    m_state->options = std::move(options);
}

DeviceIdentification::~DeviceIdentification()
{
    stop();
}

QString DeviceIdentification::portName() const
{
    return m_state->port.name;
}

const DeviceIdentity &DeviceIdentification::identity() const
{
    return m_state->identity;
}

void DeviceIdentification::stop()
{
    m_state->stopped = true;
}

bool DeviceIdentification::isStopped() const
{
    return m_state->stopped;
}

QCoro::Task<IdentificationOutcome> DeviceIdentification::deviceConfirm()
{
    return run(m_state);
}

QCoro::Task<IdentificationOutcome> DeviceIdentification::run(std::shared_ptr<State> state)
{
    if (state->started || state->stopped)
        co_return IdentificationOutcome::Stopped;
    state->started = true;
    DeviceIdentity &id = state->identity;
    const PortHandle port = state->port;
    const int maxAttempts = qMax(1, state->options.maxAttempts);
    const int silentLimitMs = state->options.silentLimitMs;

    // A question is given up after maxAttempts tries or silentLimitMs, whichever comes first.
    auto silentFor = [&](const QElapsedTimer &clock, int attempts) {
        return attempts >= maxAttempts || clock.elapsed() >= silentLimitMs;
    };

    // One program at a time: another one using the port ends the run at once as unanswered,
    // with the busy port as lastPortError.
    PortLock::Hold lock = co_await holdPortForOperation(port.name);
    if (state->stopped)
        co_return IdentificationOutcome::Stopped;
    if (!lock.held())
        co_return IdentificationOutcome::Silent;

    co_await TempForUno4(port);
    if (state->stopped)
        co_return IdentificationOutcome::Stopped;

    // The model name.
    {
        QElapsedTimer clock;
        clock.start();
        QString answer;
        for (int attempts = 1;; ++attempts) {
            answer = co_await paramUpdateStr(port);
            if (state->stopped)
                co_return IdentificationOutcome::Stopped;
            co_await waitMs(askPauseMs);
            if (state->stopped)
                co_return IdentificationOutcome::Stopped;
            if (!answer.isEmpty())
                break;
            // A port that is gone or refused does not answer by being asked again.
            if (lastPortError(port.name).isFinal() || silentFor(clock, attempts)) {
                printLine(QStringLiteral("%1: no answer to \"ready;\"").arg(port.name));
                co_return IdentificationOutcome::Silent;
            }
        }
        id.modelId = modelIdFromAnswer(answer);
    }
    id.knownModel = ModelCatalog::byId(id.modelId) != nullptr;
    id.minimumVersion = minimumFirmwareVersion(id.modelId);

    // Asks an integer question until it gets something else than the no-answer value.
    auto askNumber = [&](QString command) -> QCoro::Task<std::optional<int>> {
        QElapsedTimer clock;
        clock.start();
        for (int attempts = 1;; ++attempts) {
            const int answer = co_await paramUpdate(port, command);
            if (state->stopped)
                co_return std::nullopt;
            co_await waitMs(askPauseMs);
            if (state->stopped)
                co_return std::nullopt;
            if (answer != NoAnswer)
                co_return answer;
            if (silentFor(clock, attempts)) {
                printLine(QStringLiteral("%1: no answer to \"%2\"").arg(port.name, command));
                co_return std::nullopt;
            }
        }
    };

    const std::optional<int> version = co_await askNumber(QStringLiteral("version;"));
    if (state->stopped)
        co_return IdentificationOutcome::Stopped;
    if (!version)
        co_return IdentificationOutcome::Silent;
    id.version = QString::number(*version);

    co_await waitMs(askPauseMs);
    if (state->stopped)
        co_return IdentificationOutcome::Stopped;

    if (*version < id.minimumVersion) {
        id.variant = QStringLiteral("Unknown");
    } else {
        const std::optional<int> direction = co_await askNumber(QStringLiteral("direction;"));
        if (state->stopped)
            co_return IdentificationOutcome::Stopped;
        if (!direction)
            co_return IdentificationOutcome::Silent;
        id.variant = variantFromDirection(id.modelId, *direction);
    }
    // Every exchange closed its port itself; nothing stays open here, and the web part needs
    // no port.
    lock = PortLock::Hold();

    id.iconPath = iconPathFor(id.modelId);

    // A model this tool has no settings for is shown as it answered, and that is all: no update
    // file, no firmware download under a garbled id, never usable.
    if (!id.knownModel) {
        printLine(QStringLiteral("%1: \"%2\" is not a known model").arg(port.name, QString::fromLatin1(QUrl::toPercentEncoding(id.modelId))));
        co_return IdentificationOutcome::Identified;
    }

    // The model update file. The model id comes from the device: one that cannot be a path
    // segment is not asked for.
    QString updateFile;
    if (isSafeModelId(id.modelId)) {
        // Escaped: "?" or "#" from the device must not change the request.
        const QString url = BuildSettings::vendorBaseUrl() + QStringLiteral("/product/")
                            + QString::fromLatin1(QUrl::toPercentEncoding(id.modelId)) + QStringLiteral("/update.dat");
        try {
            updateFile = co_await state->options.fetchText(url);
        } catch (const WebAccessError &error) {
            // A body that is no text counts as no update file: the run must still end, or the
            // home screen would stay covered.
            printLine(QStringLiteral("%1: %2").arg(url, QString::fromUtf8(error.what())));
        }
        // The fetch ends inside the network reply's signal; whatever the caller does when the
        // run ends (dropping screens, quitting) waits for a fresh turn of the event loop.
        co_await realWaitMs(0);
        if (state->stopped)
            co_return IdentificationOutcome::Stopped;
    }
    if (!updateFile.isEmpty()) {
        if (const std::optional<int> latest = latestVersionFromUpdateFile(updateFile)) {
            id.latestVersion = *latest;
            id.latestKnown = true;
        } else {
            printLine(QStringLiteral("%1: the update file of %2 holds no version").arg(port.name, id.modelId));
        }
        if (id.latestKnown && *version < id.latestVersion) {
            id.needsUpdate = true;
            // Runs on by itself and outlives the run; it touches no port.
            QCoro::Task<QString> download = state->options.downloadFirmware(id.modelId, id.latestVersion);
        }
        // Only a latest version that was read makes the card usable: an error page or a garbled
        // file is no better than no server.
        if (id.latestKnown && *version >= id.minimumVersion)
            id.usable = true;
    }
    co_return IdentificationOutcome::Identified;
}

} // namespace qv
