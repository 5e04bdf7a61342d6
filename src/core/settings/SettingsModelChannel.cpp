// Reading a channel into SettingsModel.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"
#include "settings/SettingsTexts.h"

#include <QPointer>

namespace qv {

QCoro::Task<bool> SettingsModel::changeChannel(QString channelText)
{
    QPointer<SettingsModel> self(this);
    // Another device may take the name while this one is away: it is not read as this one.
    if (m_disconnected) {
        Q_EMIT changed();
        co_return false;
    }
    setBusy(true);
    m_readHoldsOverlay = true;
    const ChannelReadResult result = co_await m_reader->changeChannel(channelText);
    if (!self)
        co_return false;
    // A newer read took over: it owns the overlay now.
    if (result.status == ChannelReadResult::Status::Stopped && m_reader->isReading())
        co_return false;

    if (result.status == ChannelReadResult::Status::Failed)
        failureUpdate(SettingsTexts::text(result.messageKey));
    // The device answered on this port: writes may go to it again.
    if (result.ok())
        m_portLost = false;
    m_readFailed = !result.ok();
    // The overlay also goes when the dump brought no key line, so a silent device never
    // leaves the screen covered.
    if (m_readHoldsOverlay) {
        m_readHoldsOverlay = false;
        setBusy(false);
    }
    Q_EMIT changed();
    co_return result.ok();
}

std::optional<ChannelRead> SettingsModel::shownRead() const
{
    if (m_readFailed || m_disconnected)
        return std::nullopt;
    return m_reader->lastRead();
}

void SettingsModel::takeRead(const ChannelRead &read)
{
    m_reader->takeRead(read);
    m_readFailed = false;
    m_portLost = false;
    Q_EMIT changed();
}

void SettingsModel::disconnectDevice()
{
    m_disconnected = true;
    m_portLost = true;
    Q_EMIT changed();
}

void SettingsModel::noteOtherDevice(const QString &modelId)
{
    m_deviceChanged = true;
    m_otherModel = modelId;
    Q_EMIT changed();
}

QCoro::Task<bool> SettingsModel::reconnect(QString portName)
{
    m_disconnected = false;
    m_portName = portName;
    m_reader->setPortName(portName);
    m_deviceChanged = false;
    QPointer<SettingsModel> self(this);
    const bool read = co_await changeChannel(channelText());
    // After the read's own message: the reason it was read is what the user wants to know.
    if (self && read)
        textUpdate(SettingsTexts::text(QStringLiteral("main2.reconnected")));
    co_return read;
}

} // namespace qv
