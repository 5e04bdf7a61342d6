/*
 * Keeps a notice line and a set of guarded controls in step with the signals of DevicePresence.
 * When the device goes, wentAway saves each control's enabled state and disables it; when it
 * returns, cameBack restores those states and emits deviceBack. Both set m_away and m_back and
 * then call showState, which derives text, colour and visibility from these two flags. Controls
 * must be passed to guard beforehand, since wentAway walks the list once.
 */
#include "common/DeviceGoneNotice.h"

#include "common/BaseFrame.h"
#include "common/Theme.h"
#include "device/DevicePresence.h"
#include "i18n/Translations.h"

#include <QBoxLayout>
#include <QEvent>

namespace qv {

DeviceGoneNotice::DeviceGoneNotice(const QString &portName, const QString &modelId, QWidget *parent)
    : TN(QString(), 15, QFont::DemiBold, Theme::errorRed, parent)
    , m_portName(portName)
    , m_presence(new DevicePresence(portName, modelId, nullptr, this))
{
    setObjectName(QStringLiteral("deviceGoneNotice"));
    setWordWrap(true);
    connect(m_presence, &DevicePresence::gone, this, &DeviceGoneNotice::wentAway);
    connect(m_presence, &DevicePresence::back, this, &DeviceGoneNotice::cameBack);
    hide();
}

DeviceGoneNotice *DeviceGoneNotice::addTo(BaseFrame *screen, const QString &portName, const QString &modelId)
{
    auto *notice = new DeviceGoneNotice(portName, modelId, screen->content());
    if (auto *box = qobject_cast<QBoxLayout *>(screen->content()->layout()))
        box->insertWidget(0, notice);
    return notice;
}

void DeviceGoneNotice::wentAway()
{
    // A repeated signal must not save the states again: the controls are already off by then, so
    // each would be recorded as disabled and stay off after the return.
    if (m_away)
        return;
    m_away = true;
    m_back = false;
    m_before.clear();
    for (const QPointer<QWidget> &control : std::as_const(m_guarded)) {
        if (!control)
            continue;
        m_before.append({control, control->isEnabled()});
        control->setEnabled(false);
    }
    showState();
}

void DeviceGoneNotice::cameBack(const QString &portName)
{
    // This screen's work goes to its own port name: a device back under another name is left
    // to the home screen.
    if (!m_away || portName != m_portName)
        return;
    m_away = false;
    m_back = true;
    for (const auto &[control, enabled] : std::as_const(m_before)) {
        // A control deleted in the meantime reads as null here; one that was already disabled
        // before the device went stays disabled.
        if (control)
            control->setEnabled(enabled);
    }
    m_before.clear();
    showState();
    // Comes last, so listeners find the controls restored and deviceAway() already false.
    Q_EMIT deviceBack();
}

void DeviceGoneNotice::showState()
{
    QString text;
    if (m_away)
        text = Translations::text(QStringLiteral("main2.disconnected")) + u'\n'
               + Translations::text(QStringLiteral("main2.disconnectedHint"));
    else if (m_back)
        text = Translations::text(QStringLiteral("main2.reconnectedTool"));
    setColor(m_away ? Theme::errorRed : Theme::okGreen);
    setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}

void DeviceGoneNotice::changeEvent(QEvent *event)
{
    // The flags are unchanged, so this only fetches the same message in the new language.
    if (event->type() == QEvent::LanguageChange)
        showState();
    TN::changeEvent(event);
}

} // namespace qv
