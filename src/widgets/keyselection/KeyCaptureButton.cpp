/*
 * Turns one press on the computer's keyboard into a single captured signal. startWaiting and
 * stopWaiting hold the waiting state, and event() intercepts keys only while it lasts. A captured
 * key, a second click and lost focus all end it through stopWaiting, so the checked look, the
 * takesKeys property and m_waiting change together.
 */
#include "keyselection/KeyCaptureButton.h"

#include <QKeyEvent>

namespace qv {
namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

// AltGr has no case here and gives NoModifier, so masking with its flag removes nothing.
Qt::KeyboardModifier flagOf(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace

KeyCaptureButton::KeyCaptureButton(QWidget *parent)
    : QPushButton(parent)
{
    setCheckable(true);
    connect(this, &QPushButton::clicked, this, [this](bool checked) {
        if (checked)
            startWaiting();
        else
            stopWaiting();
    });
}

void KeyCaptureButton::startWaiting()
{
    // Cleared before the early return, so starting again while already waiting forgets a
    // half-pressed modifier.
    m_pendingKey = 0;
    setChecked(true);
    setFocus(Qt::OtherFocusReason);
    if (m_waiting)
        return;
    m_waiting = true;
    setProperty("takesKeys", true); // Enter is an answer too, not a press of this button
    Q_EMIT waitingChanged(true);
}

void KeyCaptureButton::stopWaiting()
{
    m_pendingKey = 0;
    setChecked(false);
    if (!m_waiting)
        return;
    m_waiting = false;
    setProperty("takesKeys", false);
    Q_EMIT waitingChanged(false);
}

bool KeyCaptureButton::event(QEvent *event)
{
    if (!m_waiting)
        return QPushButton::event(event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The key is the user's answer, not a shortcut of the screen.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return true;
        if (isModifierKey(key->key())) {
            // The latest modifier pressed replaces an earlier one; only its own release can
            // complete the capture.
            m_pendingKey = key->key();
            m_pendingScanCode = key->nativeScanCode();
            return true;
        }
        // The wait ends before the signal goes out, so a receiver finds the button at rest.
        stopWaiting();
        Q_EMIT captured(key->key(), key->nativeScanCode(), key->modifiers(), key->text());
        return true;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat() || m_pendingKey == 0 || key->key() != m_pendingKey)
            return true;
        // Copied first, because stopWaiting resets m_pendingKey to 0.
        const int pressed = m_pendingKey;
        const quint32 scanCode = m_pendingScanCode;
        stopWaiting();
        // The key's own flag is taken out so that it does not modify itself: with Ctrl held,
        // tapping Shift reports Shift with Control alone.
        Q_EMIT captured(pressed, scanCode, key->modifiers() & ~Qt::KeyboardModifiers(flagOf(pressed)), QString());
        return true;
    }
    default:
        return QPushButton::event(event);
    }
}

void KeyCaptureButton::focusOutEvent(QFocusEvent *event)
{
    stopWaiting();
    QPushButton::focusOutEvent(event);
}

} // namespace qv
