// Parameter writes of SettingsModel: one course for every parameter, steered by its
// ParamDescription.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"

#include "catalog/MemoryMap.h"
#include "link/SerialOps.h"
#include "settings/LatestValueWriter.h"
#include "settings/SettingsTexts.h"

#include <QPointer>

#include <cmath>

namespace qv {

namespace {

QString writeError()
{
    return SettingsTexts::text(QStringLiteral("main2.writeError"));
}

} // namespace

QCoro::Task<bool> SettingsModel::change(QString key, QVariant value)
{
    const ParamDescription *param = m_model.parameter(key);
    if (!param)
        co_return false;
    if (param->selectsChannel)
        co_return co_await changeChannel(value.toString());
    const HistoryRecord record(this);
    // The LED colour of the other channel has no control while this one is shown.
    if (!param->shownOn(channel()))
        co_return false;
    if (param->kind == ParamKind::NumberField) {
        if (const QString refusal = fieldRefusal(*param, value.toString()); !refusal.isEmpty()) {
            failureUpdate(refusal);
            co_return false;
        }
    }
    const std::optional<ParamValue> encoded = param->encode(value);
    if (!encoded)
        co_return false;
    if (param->latestValueOnly)
        co_return co_await latestWriter(key)->submit(encoded->written);
    co_return co_await writeParam(key, *encoded);
}

// The common course: write the cell with the parameter's wait; store the value (before the
// write when it is kept on failure) and redraw; then what follows a successful write. A failed
// write shows the write error.
QCoro::Task<bool> SettingsModel::writeParam(QString key, ParamValue value)
{
    QPointer<SettingsModel> self(this);
    const WriteOperation operation(this);
    const ParamDescription *param = m_model.parameter(key);
    const auto cell = m_model.memoryMap().paramCell(channel(), key);
    if (!param || !cell)
        co_return false;
    if (param->storedBeforeWrite) {
        setParam(key, value.stored);
        Q_EMIT changed();
    }
    const QString command = m_model.memoryMap().writeCommand(*cell, value.written);
    const bool ok = co_await writeChecked(command, param->waitMs);
    if (!self)
        co_return false;
    if (!ok) {
        failureUpdate(writeError());
        co_return false;
    }
    if (!param->storedBeforeWrite) {
        setParam(key, value.stored);
        Q_EMIT changed();
    }
    // The cell alone is not the change: the device takes it on with what follows, so a failed
    // follow-up fails the write (a failed re-read shows its own read error).
    bool followed = true;
    bool reread = true;
    switch (param->followUp) {
    case ParamFollowUp::Complete:
        followed = co_await sendComplete();
        break;
    case ParamFollowUp::ApplyLedColor:
        followed = co_await writeChecked(QStringLiteral("ledColor;"), param->waitMs);
        break;
    case ParamFollowUp::ReadChannel:
        reread = co_await changeChannel(channelText());
        break;
    case ParamFollowUp::CompleteThenReadChannel:
        followed = co_await sendComplete();
        if (!self)
            co_return false;
        if (followed)
            reread = co_await changeChannel(channelText());
        break;
    }
    if (!self)
        co_return false;
    if (!followed) {
        failureUpdate(writeError());
        co_return false;
    }
    if (!reread)
        co_return false;
    // The channel read again shows what the device holds: a cell that kept its old value did not
    // take the change (and the screen now shows the old value again).
    const bool readAgain = param->followUp == ParamFollowUp::ReadChannel || param->followUp == ParamFollowUp::CompleteThenReadChannel;
    if (readAgain && SettingsModel::param(key) != value.stored) {
        m_notTaken = QStringList{key};
        failureUpdate(SettingsTexts::text(QStringLiteral("check.notTaken"), key));
        co_return false;
    }
    if (!param->noteKey.isEmpty() && !param->noteEntry.isEmpty() && value.stored == param->choices.indexOf(param->noteEntry))
        textUpdate(SettingsTexts::text(param->noteKey));
    co_return true;
}

LatestValueWriter *SettingsModel::latestWriter(const QString &key)
{
    LatestValueWriter *&writer = m_latestWriters[key];
    if (!writer)
        writer = new LatestValueWriter([this, key](int value) { return writeLatest(key, value); }, this);
    return writer;
}

QCoro::Task<bool> SettingsModel::writeLatest(QString key, int value)
{
    const ParamValue both{value, value};
    co_return co_await writeParam(key, both);
}

void SettingsModel::previewParam(const QString &key, double value)
{
    const ParamDescription *param = m_model.parameter(key);
    if (!param || !param->writesOnRelease)
        return;
    setParam(key, int(std::lround(value)));
    Q_EMIT changed();
}

QString SettingsModel::fieldRefusal(const ParamDescription &param, const QString &text)
{
    if (param.kind != ParamKind::NumberField)
        return {};
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (!isNumber)
        return SettingsTexts::text(QStringLiteral("main2.enterNumber"));
    if (number > param.maximum)
        return SettingsTexts::text(QStringLiteral("main2.lessThan100"));
    if (number < param.minimum)
        return SettingsTexts::text(QStringLiteral("main2.moreThan0"));
    return {};
}

// The operations under the names the screens' controls use.

QCoro::Task<bool> SettingsModel::changeMode(QString, QString entry)
{
    co_return co_await change(QStringLiteral("mode"), entry);
}

QCoro::Task<bool> SettingsModel::changeSense(QString key, QString entry)
{
    co_return co_await change(key, entry);
}

QCoro::Task<bool> SettingsModel::changeStick(QString, QString entry)
{
    co_return co_await change(QStringLiteral("stickMode"), entry);
}

QCoro::Task<bool> SettingsModel::changeRotation(bool checked)
{
    co_return co_await change(QStringLiteral("rotation"), checked);
}

QCoro::Task<void> SettingsModel::changeMouseVelocity(double value)
{
    co_await change(QStringLiteral("mouseVel"), value);
}

QCoro::Task<bool> SettingsModel::changeWheelVelocity(QString, QString entry)
{
    co_return co_await change(QStringLiteral("wheelVel"), entry);
}

QCoro::Task<bool> SettingsModel::ledUpdate(QString, QString entry)
{
    co_return co_await change(QStringLiteral("led"), entry);
}

QCoro::Task<bool> SettingsModel::ledColorUpdate(QString, QString entry)
{
    co_return co_await change(channel() == 0 ? QStringLiteral("ledA") : QStringLiteral("ledB"), entry);
}

QCoro::Task<bool> SettingsModel::ledColorUpdate(QString key, double value)
{
    co_return co_await change(key, value);
}

QCoro::Task<bool> SettingsModel::keyboardUpdate(QString, QString entry)
{
    co_return co_await change(QStringLiteral("keyboard"), entry);
}

QCoro::Task<bool> SettingsModel::changeReleaseWait(QString text)
{
    co_return co_await change(QStringLiteral("releaseWait"), text);
}

} // namespace qv
