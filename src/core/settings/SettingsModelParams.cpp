// Parameter writes of SettingsModel.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"

#include "catalog/ChoiceLists.h"
#include "catalog/MemoryMap.h"
#include "keys/KeyTables.h"
#include "link/SerialOps.h"
#include "settings/LatestValueWriter.h"
#include "settings/SettingsTexts.h"

#include <QPointer>

#include <cmath>

namespace qv {

namespace {

// Ravo's LED colour cells, and the "ledColor;" that applies them, take a longer wait.
constexpr int LedColorWaitMs = 100;
constexpr int MaxReleaseWaitMs = 100;

QString writeError()
{
    return SettingsTexts::text(QStringLiteral("main2.writeError"));
}

} // namespace

// The common course: write the cell; on success store the value, redraw, send "complete;";
// on failure show the write error and leave params as it was.
QCoro::Task<bool> SettingsModel::writeParam(QString key, int value, QString storeKey, int storedValue)
{
    QPointer<SettingsModel> self(this);
    const auto cell = m_model.memoryMap().paramCell(channel(), key);
    if (!cell)
        co_return false;
    const bool ok = co_await writeChecked(m_model.memoryMap().writeCommand(*cell, value));
    if (!self)
        co_return false;
    if (!ok) {
        textUpdate(writeError());
        co_return false;
    }
    setParam(storeKey, storedValue);
    Q_EMIT changed();
    co_await sendComplete();
    co_return true;
}

QCoro::Task<bool> SettingsModel::writeParam(QString key, int value)
{
    co_return co_await writeParam(key, value, key, value);
}

QCoro::Task<bool> SettingsModel::changeMode(QString, QString entry)
{
    QPointer<SettingsModel> self(this);
    const int index = int(choices(QStringLiteral("mode")).indexOf(entry));
    if (index < 0)
        co_return false;
    const bool ok = co_await writeParam(QStringLiteral("mode"), index);
    if (self && ok && entry == QLatin1String("Pad"))
        textUpdate(SettingsTexts::text(QStringLiteral("main2.macPadMode")));
    co_return ok;
}

QCoro::Task<bool> SettingsModel::changeSense(QString key, QString entry)
{
    if (!key.startsWith(QLatin1String("sense")))
        co_return false;
    const int index = int(choices(key).indexOf(entry));
    if (index < 0)
        co_return false;
    co_return co_await writeParam(key, index);
}

QCoro::Task<bool> SettingsModel::changeStick(QString, QString entry)
{
    const int index = int(choices(QStringLiteral("stickMode")).indexOf(entry));
    if (index < 0)
        co_return false;
    co_return co_await writeParam(QStringLiteral("stickMode"), index);
}

QCoro::Task<bool> SettingsModel::changeRotation(bool checked)
{
    if (!m_model.hasParam(QStringLiteral("rotation")))
        co_return false;
    // The three-digit models keep "off" as the unset cell value 255; Ravo as 0.
    const int off = m_model.family == AddressFamily::ThreeDigit ? 255 : 0;
    co_return co_await writeParam(QStringLiteral("rotation"), checked ? 1 : off);
}

QCoro::Task<void> SettingsModel::changeMouseVelocity(double value)
{
    if (!m_model.hasParam(QStringLiteral("mouseVel")))
        co_return;
    co_await m_mouseWriter->submit(int(std::lround(value)));
}

QCoro::Task<void> SettingsModel::writeMouseVelocity(int value)
{
    co_await writeParam(QStringLiteral("mouseVel"), value);
}

QCoro::Task<bool> SettingsModel::changeWheelVelocity(QString, QString entry)
{
    const int index = int(choices(QStringLiteral("wheelVel")).indexOf(entry));
    if (index < 0)
        co_return false;
    co_return co_await writeParam(QStringLiteral("wheelVel"), index);
}

QCoro::Task<bool> SettingsModel::ledUpdate(QString, QString entry)
{
    const int index = int(choices(QStringLiteral("led")).indexOf(entry));
    if (index < 0)
        co_return false;
    co_return co_await writeParam(QStringLiteral("led"), index);
}

QCoro::Task<bool> SettingsModel::ledColorUpdate(QString, QString entry)
{
    const int index = int(choices(QStringLiteral("ledColor")).indexOf(entry));
    if (index < 0)
        co_return false;
    // Each channel's cell holds 255 for the channel's own colour (A blue, B green), 0 for the other.
    const bool channelA = channel() == 0;
    const QString key = channelA ? QStringLiteral("ledA") : QStringLiteral("ledB");
    const int ownColour = channelA ? 0 : 1;
    co_return co_await writeParam(key, index == ownColour ? 255 : 0, key, index);
}

void SettingsModel::previewParam(const QString &key, double value)
{
    if (!m_model.hasParam(key))
        return;
    setParam(key, int(std::lround(value)));
    Q_EMIT changed();
}

QCoro::Task<bool> SettingsModel::ledColorUpdate(QString key, double value)
{
    QPointer<SettingsModel> self(this);
    if (!m_model.ledColorComponents)
        co_return false;
    const auto cell = m_model.memoryMap().paramCell(channel(), key);
    if (!cell || !m_model.hasParam(key))
        co_return false;
    const int component = int(std::lround(value));
    // The slider's value is kept even when the write fails.
    setParam(key, component);
    Q_EMIT changed();
    const bool ok = co_await writeChecked(m_model.memoryMap().writeCommand(*cell, component), LedColorWaitMs);
    if (!self)
        co_return false;
    if (!ok) {
        textUpdate(writeError());
        co_return false;
    }
    co_await writeChecked(QStringLiteral("ledColor;"), LedColorWaitMs);
    co_return true;
}

QCoro::Task<bool> SettingsModel::keyboardUpdate(QString, QString entry)
{
    QPointer<SettingsModel> self(this);
    const int index = int(arrayKeyboard().indexOf(entry));
    const auto cell = m_model.memoryMap().paramCell(channel(), QStringLiteral("keyboard"));
    if (index < 0 || !cell)
        co_return false;
    // The layout is kept even when the write fails.
    setParam(QStringLiteral("keyboard"), index);
    Q_EMIT changed();
    const bool ok = co_await writeChecked(m_model.memoryMap().writeCommand(*cell, index));
    if (!self)
        co_return false;
    if (!ok) {
        textUpdate(writeError());
        co_return false;
    }
    // Morv confirms the layout before the channel is read again, so the two never overlap.
    if (m_model.completeAfterLayoutChange) {
        co_await sendComplete();
        if (!self)
            co_return false;
    }
    co_await changeChannel(channelText());
    co_return true;
}

QCoro::Task<bool> SettingsModel::changeReleaseWait(QString text)
{
    if (!m_model.hasParam(QStringLiteral("releaseWait")))
        co_return false;
    if (const QString refusal = releaseWaitRefusal(text); !refusal.isEmpty()) {
        textUpdate(refusal);
        co_return false;
    }
    co_await m_releaseWaitWriter->submit(text.toInt());
    co_return true;
}

QString SettingsModel::releaseWaitRefusal(const QString &text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (!isNumber)
        return SettingsTexts::text(QStringLiteral("main2.enterNumber"));
    if (number > MaxReleaseWaitMs)
        return SettingsTexts::text(QStringLiteral("main2.lessThan100"));
    if (number < 0)
        return SettingsTexts::text(QStringLiteral("main2.moreThan0"));
    return {};
}

QCoro::Task<void> SettingsModel::writeReleaseWait(int value)
{
    co_await writeParam(QStringLiteral("releaseWait"), value);
}

} // namespace qv
