#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"
#include "device/DeviceCheck.h"
#include "catalog/MemoryMap.h"
#include "keys/KeyTables.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "settings/LatestValueWriter.h"
#include "settings/MessageLine.h"
#include "settings/PresetStore.h"
#include "settings/SettingsTexts.h"

#include <QPointer>

namespace qv {

SettingsModel::SettingsModel(const ModelDescription &model, QString portName, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_portName(std::move(portName))
    , m_reader(new ChannelReader(model, m_portName, this))
    , m_message(new MessageLine(this))
{
    connect(m_message, &MessageLine::changed, this, &SettingsModel::changed);
    connect(m_reader, &ChannelReader::pieceParsed, this, &SettingsModel::changed);
    // A read's steps count only while the read holds the overlay: after its first key line it
    // goes on in the background, and another operation may own the overlay by then.
    connect(m_reader, &ChannelReader::stepDone, this, [this](int done, int total) {
        if (m_readHoldsOverlay)
            Q_EMIT progress(done, total);
    });
    // Every key line of a dump shows the key message again; the first lifts the read's overlay.
    // Only the read's own: a preset load that began meanwhile keeps its overlay.
    connect(m_reader, &ChannelReader::keyUpdated, this, [this] {
        if (m_readHoldsOverlay) {
            m_readHoldsOverlay = false;
            setBusy(false);
        }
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

QString SettingsModel::shownText(const QString &text) const
{
    // A write that failed because the device was refused says why, not "Fail to write".
    if (m_deviceRefused && !m_refusal.isEmpty() && text.startsWith(SettingsTexts::text(QStringLiteral("main2.writeError"))))
        return m_refusal;
    return text;
}

void SettingsModel::textUpdate(const QString &text)
{
    m_message->show(shownText(text));
}

void SettingsModel::pathUpdate(const QString &text, bool failure)
{
    m_message->showUntilDismissed(shownText(text), failure ? MessageLine::Tone::Failure : MessageLine::Tone::Calm);
}

SettingsModel::WriteOperation::WriteOperation(SettingsModel *model)
    : m_model(model)
{
    ++model->m_writeOperations;
}

SettingsModel::WriteOperation::~WriteOperation()
{
    if (!m_model || --m_model->m_writeOperations > 0)
        return;
    m_model->m_deviceConfirmed = false;
    m_model->m_deviceRefused = false;
    m_model->m_recheckDevice = false;
    m_model->m_refusal.clear();
    m_model->m_refusedUnanswered = false;
    m_model->m_operationLock = PortLock::Hold();
}

QCoro::Task<bool> SettingsModel::confirmDevice()
{
    if (m_deviceRefused)
        co_return false;
    if (m_writeOperations > 0 && m_deviceConfirmed && !m_recheckDevice)
        co_return true;
    QPointer<SettingsModel> self(this);
    DeviceCheck check = co_await checkDevice(m_portName, m_model.id);
    if (!self)
        co_return false;
    if (check.ok()) {
        m_deviceChanged = false;
        m_recheckDevice = false;
        if (m_writeOperations > 0) {
            m_deviceConfirmed = true;
            if (!m_operationLock.held())
                m_operationLock = std::move(check.lock);
        }
        co_return true;
    }
    switch (check.outcome) {
    case DeviceCheck::Outcome::OtherModel:
        m_deviceChanged = true;
        m_otherModel = check.answeredModel;
        clearHistory(); // the steps were another device's
        m_refusal = SettingsTexts::text(QStringLiteral("main2.deviceChanged"));
        break;
    case DeviceCheck::Outcome::PortBusy:
        m_refusal = SettingsTexts::text(QStringLiteral("main2.portBusy"));
        break;
    default:
        m_refusal = SettingsTexts::text(QStringLiteral("main2.writeError"));
        m_refusedUnanswered = true;
        break;
    }
    if (m_writeOperations > 0)
        m_deviceRefused = true;
    m_message->showFailure(m_refusal);
    co_return false;
}

void SettingsModel::failureUpdate(const QString &text)
{
    m_message->showFailure(shownText(text));
}

QString SettingsModel::writtenSoFar(int written, int planned)
{
    return SettingsTexts::text(QStringLiteral("main2.writtenSoFar"),
                               QString::number(written) + QStringLiteral(" / ") + QString::number(planned));
}

QCoro::Task<bool> SettingsModel::readBackShownChannel()
{
    QPointer<SettingsModel> self(this);
    // A port found gone is not opened again behind the user's back (another device may hold the
    // name by now): the screen says it does not match, and offers the read.
    if (m_portLost || m_deviceChanged || m_deviceRefused) {
        m_readFailed = true;
        Q_EMIT changed();
        co_return false;
    }
    if (!m_readBackAfterFailure)
        co_return false;
    // The reader itself, not changeChannel: that one lifts the overlay at the first key line and
    // shows its own message over the operation's.
    const ChannelReadResult reread = co_await m_reader->changeChannel(channelText());
    if (!self)
        co_return false;
    m_readFailed = !reread.ok();
    if (reread.ok())
        m_portLost = false;
    Q_EMIT changed();
    co_return reread.ok();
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
    // Another preset picked in the list is where Save goes from now on.
    if (index >= 0 && m_presetNames.at(index) != originPreset())
        m_pickedOtherPreset = true;
    Q_EMIT changed();
}

QStringList SettingsModel::choices(const QString &key) const
{
    // "ledColor" is the colour drop-down of the shown channel ("ledA" or "ledB").
    if (key == QLatin1String("ledColor")) {
        for (const ParamDescription *p : m_model.parametersShownOn(channel())) {
            if (p->ownColour >= 0)
                return p->choices;
        }
        return {};
    }
    if (key == QLatin1String("channel"))
        return m_model.channels;
    const ParamDescription *p = m_model.parameter(key);
    if (!p || p->kind != ParamKind::Choice)
        return {};
    return p->choices;
}

QString SettingsModel::shownEntry(const QString &key) const
{
    QString paramKey = key;
    if (key == QLatin1String("ledColor"))
        paramKey = channel() == 0 ? QStringLiteral("ledA") : QStringLiteral("ledB");
    return choices(key).value(params().value(paramKey, -1));
}

QList<SettingsModel::ShownParam> SettingsModel::shownParams() const
{
    QList<ShownParam> shown;
    for (const ParamDescription *p : m_model.parametersShownOn(channel())) {
        const int value = param(p->key);
        shown.append({p, value, p->controlValue(value).value_or(QVariant())});
    }
    return shown;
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
    if (!co_await confirmDevice() || !self)
        co_return false;
    const QString port = m_portName;
    const bool ok = co_await SerialWrite(port, QStringLiteral("complete;"));
    if (self && !ok)
        noteFailedWrite();
    co_return ok;
}

QCoro::Task<bool> SettingsModel::writeChecked(QString command, int waitMs)
{
    QPointer<SettingsModel> self(this);
    if (m_portLost)
        co_return false;
    if (!co_await confirmDevice() || !self)
        co_return false;
    const QString port = m_portName;
    const bool ok = co_await SerialWriteCheck(0, port, command, waitMs);
    // The screen may have closed while the write was on its way: nothing of it is left to note.
    if (!self)
        co_return ok;
    if (!ok)
        noteFailedWrite();
    // A cell write ("2982;": address, value) is what the device now holds there, so a load that
    // writes only differences compares with it.
    const int digits = m_model.memoryMap().addressDigits();
    if (ok && command.size() > digits + 1 && command.endsWith(QLatin1Char(';'))) {
        bool addressOk = false;
        bool valueOk = false;
        const int address = QStringView(command).left(digits).toInt(&addressOk, 10);
        const int value = QStringView(command).mid(digits, command.size() - digits - 1).toInt(&valueOk, 10);
        if (addressOk && valueOk)
            m_reader->noteCellWritten(address, value);
    }
    co_return ok;
}

void SettingsModel::noteFailedWrite()
{
    if (lastPortError(m_portName).isFinal())
        m_portLost = true;
    else
        m_recheckDevice = true; // the port is opened anew for the next write: whose is it now?
}

} // namespace qv
