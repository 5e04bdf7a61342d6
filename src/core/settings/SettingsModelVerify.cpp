// Checked writes of SettingsModel: the channel read back and compared with what was meant.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"
#include "settings/ChannelComparison.h"
#include "settings/SettingsTexts.h"

#include <QPointer>

namespace qv {

QCoro::Task<SettingsModel::ChannelCheck> SettingsModel::verifyChannel(QMap<QString, QString> assignments, QStringList paramKeys)
{
    QPointer<SettingsModel> self(this);
    QList<QPair<QString, int>> meantParams;
    for (const QString &key : paramKeys) {
        if (readReports(m_model, key))
            meantParams.append({key, param(key)});
    }

    // A reader of its own, so the screen's maps keep what it showed.
    ChannelReader reader(m_model, m_portName);
    const QString channel = channelText();
    const ChannelReadResult result = co_await reader.changeChannel(channel);
    ChannelCheck check;
    if (!self)
        co_return check;
    check.read = result.ok();
    if (check.read)
        check.notTaken = differingItems(m_model, reader.codeList(), reader.layoutLabels(), assignments,
                                        reader.keyTexts(), meantParams, reader.params());
    else
        check.notTaken = assignments.keys() + paramKeys;
    m_notTaken = check.notTaken;
    co_return check;
}

QString SettingsModel::checkMessage(const ChannelCheck &check)
{
    if (!check.read)
        return SettingsTexts::text(QStringLiteral("check.readBackFailed"));
    if (!check.notTaken.isEmpty())
        return SettingsTexts::text(QStringLiteral("check.notTaken"), check.notTaken.join(QStringLiteral(", ")));
    return {};
}

} // namespace qv
