#include "settings/SettingsModel.h"

#include "catalog/ChoiceLists.h"
#include "device/ChannelReader.h"
#include "keys/KeyTables.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "settings/LatestValueWriter.h"
#include "settings/MessageLine.h"
#include "settings/PresetStore.h"
#include "settings/SettingsTexts.h"

#include <QPointer>

namespace qv {

namespace {

const QStringList &senseKeys()
{
    static const QStringList keys{QStringLiteral("senseFwd"), QStringLiteral("senseLeft"), QStringLiteral("senseBwd"),
                                  QStringLiteral("senseRight")};
    return keys;
}

} // namespace

SettingsModel::SettingsModel(const ModelDescription &model, QString portName, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_portName(std::move(portName))
    , m_reader(new ChannelReader(model, m_portName, this))
    , m_message(new MessageLine(this))
    , m_mouseWriter(new LatestValueWriter([this](int value) { return writeMouseVelocity(value); }, this))
    , m_releaseWaitWriter(new LatestValueWriter([this](int value) { return writeReleaseWait(value); }, this))
{
    connect(m_message, &MessageLine::changed, this, &SettingsModel::changed);
    connect(m_reader, &ChannelReader::pieceParsed, this, &SettingsModel::changed);
    // Every key line of a dump lifts the busy overlay and shows the key message again.
    connect(m_reader, &ChannelReader::keyUpdated, this, [this] {
        setBusy(false);
        textUpdate(SettingsTexts::text(QStringLiteral("main2.keyUpdated")));
    });
}

const QMap<QString, QString> &SettingsModel::keyTexts() const
{
    return m_reader->keyTexts();
}

const QMap<QString, int> &SettingsModel::params() const
{
    return m_reader->params();
}

const QStringList &SettingsModel::layoutLabels() const
{
    return m_reader->layoutLabels();
}

const QList<int> &SettingsModel::codeList() const
{
    return m_reader->codeList();
}

void SettingsModel::setParam(const QString &key, int value)
{
    m_reader->setParam(key, value);
}

SettingsModel::~SettingsModel() = default;

QString SettingsModel::message() const
{
    return m_message->text();
}

void SettingsModel::textUpdate(const QString &text)
{
    m_message->show(text);
}

void SettingsModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

void SettingsModel::setSelectedIndex(int index)
{
    if (index < -1 || index >= m_presetNames.size())
        index = -1;
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    Q_EMIT changed();
}

QStringList SettingsModel::choices(const QString &key) const
{
    if (key == QLatin1String("channel"))
        return m_model.channels;
    if (key == QLatin1String("keyboard"))
        return arrayKeyboard();
    if (!m_model.hasParam(key) && key != QLatin1String("ledColor"))
        return {};
    if (key == QLatin1String("mode"))
        return m_model.modes;
    if (senseKeys().contains(key))
        return arraySensitivity();
    if (key == QLatin1String("stickMode"))
        return m_model.stickEmulations;
    if (key == QLatin1String("wheelVel"))
        return arrayWheelSpeed();
    if (key == QLatin1String("led"))
        return m_model.ledStatuses;
    if (!m_model.ledColorComponents
        && (key == QLatin1String("ledA") || key == QLatin1String("ledB") || key == QLatin1String("ledColor")))
        return m_model.ledColors;
    return {};
}

QString SettingsModel::shownEntry(const QString &key) const
{
    QString paramKey = key;
    if (key == QLatin1String("ledColor"))
        paramKey = channel() == 0 ? QStringLiteral("ledA") : QStringLiteral("ledB");
    return choices(key).value(params().value(paramKey, -1));
}

QString SettingsModel::channelText() const
{
    return m_model.channels.value(channel());
}

QCoro::Task<void> SettingsModel::start()
{
    setParam(QStringLiteral("channel"), 0);
    // The read and the listing run side by side, as on the screen; neither waits for the other.
    auto read = changeChannel(m_model.channels.value(0));
    co_await loadFiles();
    co_await std::move(read);
}

QCoro::Task<bool> SettingsModel::sendComplete()
{
    QPointer<SettingsModel> self(this);
    if (m_portLost)
        co_return false;
    const QString port = m_portName;
    const bool ok = co_await SerialWrite(port, QStringLiteral("complete;"));
    if (self && !ok && lastPortError(port).isFinal())
        m_portLost = true;
    co_return ok;
}

QCoro::Task<bool> SettingsModel::writeChecked(QString command, int waitMs)
{
    QPointer<SettingsModel> self(this);
    if (m_portLost)
        co_return false;
    const QString port = m_portName;
    const bool ok = co_await SerialWriteCheck(0, port, command, waitMs);
    if (self && !ok && lastPortError(port).isFinal())
        m_portLost = true;
    co_return ok;
}

} // namespace qv
