#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// What the identification learnt about the device behind one port.
struct DeviceIdentity
{
    QString modelId;      // the answer to "ready;", lower-cased
    QString variant;      // "lh", "rh", "flip", "std" or "Unknown"
    QString version;      // firmware version in decimal
    int minimumVersion = 0;
    // The model id is one of the catalogue's. A device whose first answer came garbled or cut
    // short ("q") is not: nothing is fetched or offered for it.
    bool knownModel = false;
    bool usable = false;  // the model's settings may be opened
    QString iconPath = QStringLiteral("asset/img/no_image.png");
    int latestVersion = 0;
    bool latestKnown = false; // the model update file gave a number
    bool needsUpdate = false;
};

enum class IdentificationOutcome {
    Identified, // every question answered (the web check may still have found nothing)
    Silent,     // the device stopped answering; the retries ran out
    Stopped,    // stop() was called; the port is not touched again
};

// The model id in the device's answer to "ready;" (lower-cased, as it names the model).
QString modelIdFromAnswer(const QString &readyAnswer);
// Lowest firmware version this tool supports for a model (0 for a model not listed).
int minimumFirmwareVersion(const QString &modelId);
// The build variant from the answer to "direction;".
QString variantFromDirection(const QString &modelId, int answer);
// The latest version from a model update file: its first line without the first 9 characters
// and the last one. Nothing when the line is missing or holds no number there.
std::optional<int> latestVersionFromUpdateFile(const QString &text);
// "asset/img/icon/<model id>.png".
QString iconPathFor(const QString &modelId);

// The waits and web seams of one identification run.
struct IdentificationOptions
{
    using TextFetch = std::function<QCoro::Task<QString>(QString url)>;
    using FirmwareFetch = std::function<QCoro::Task<QString>(QString modelId, int latestVersion)>;

    // A silent device is asked at most this often per question ...
    int maxAttempts = 30;
    // ... and for at most this long per question (real time).
    int silentLimitMs = 5000;
    // The web fetch of the model update file ("" when the server cannot be reached).
    // Defaults to fetchWebData.
    TextFetch fetchText;
    // Started, not awaited, when newer firmware exists. Defaults to downloadLatestFirmware.
    FirmwareFetch downloadFirmware;
};

// The identification run of one port (`deviceConfirm`): "ready;", "version;", "direction;",
// then, for a model of the catalogue, the model update file on the vendor's server and, when the
// device runs older firmware, the download of the newer image. GUI-free: the card and `qvtool identify` both run it.
//
// The run's state lives apart from this object, so destroying it (a card dropped by a
// refresh) stops the run safely: the run ends at its next step and never exchanges with the
// port again.
class DeviceIdentification
{
public:
    using Options = IdentificationOptions;

    explicit DeviceIdentification(QString portName, Options options = {});
    ~DeviceIdentification();
    DeviceIdentification(const DeviceIdentification &) = delete;
    DeviceIdentification &operator=(const DeviceIdentification &) = delete;

    QString portName() const;
    // The identity so far; complete once deviceConfirm() ended with Identified.
    const DeviceIdentity &identity() const;

    // Runs once; the result stays in identity().
    QCoro::Task<IdentificationOutcome> deviceConfirm();
    // Ends the run at its next step; it does not exchange with the port again.
    void stop();
    bool isStopped() const;

private:
    struct State;
    static QCoro::Task<IdentificationOutcome> run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace qv
