// Reading a channel into SettingsModel.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"
#include "settings/SettingsTexts.h"

#include <QPointer>

namespace qv {

QCoro::Task<bool> SettingsModel::changeChannel(QString channelText)
{
    QPointer<SettingsModel> self(this);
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

} // namespace qv
