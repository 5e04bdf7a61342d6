/*
 * One event filter on the application gives the focused control its ring and lets Return and Enter
 * click buttons. FocusIn goes to ringFor, which replaces the ring if wantsRing agrees; FocusOut
 * removes it. The application object must exist before install is called, otherwise that call does
 * nothing.
 */
#include "common/KeyboardAccess.h"

#include "common/FocusRing.h"
#include "common/Screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace qv {

namespace {

KeyboardAccess *instanceOf = nullptr;

bool wantsRing(const QWidget *w)
{
    // The ring is created as a child of the control's parent, so a control without one cannot wear
    // it; controls that Tab cannot reach are left out too.
    if (!w || !w->parentWidget() || w->isWindow() || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    if (w->property("noFocusRing").toBool() || qobject_cast<const Screen *>(w))
        return false;
    if (w->objectName() == QLatin1String("overlayLoading"))
        return false;
    // The open list of a drop-down marks its own current line.
    return w->window()->windowType() != Qt::Popup;
}

} // namespace

KeyboardAccess::KeyboardAccess(QObject *parent)
    : QObject(parent)
{
}

void KeyboardAccess::install()
{
    if (instanceOf || !qApp)
        return;
    instanceOf = new KeyboardAccess(qApp);
    qApp->installEventFilter(instanceOf);
}

QWidget *KeyboardAccess::ringedWidget()
{
    if (!instanceOf || !instanceOf->m_ring || !instanceOf->m_ring->isVisible())
        return nullptr;
    return instanceOf->m_ring->target();
}

void KeyboardAccess::ringFor(QWidget *widget, Qt::FocusReason reason)
{
    // Runs before the checks, so the old ring goes even when the new control gets none; the
    // QPointer then reads null by itself.
    delete m_ring;
    if (reason == Qt::MouseFocusReason || !wantsRing(widget))
        return;
    m_ring = new FocusRing(widget);
}

bool KeyboardAccess::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto *widget = qobject_cast<QWidget *>(watched))
            ringFor(widget, static_cast<QFocusEvent *>(event)->reason());
        break;
    case QEvent::FocusOut:
        // Only the ring's own target may remove it; another widget losing focus leaves it alone.
        if (m_ring && m_ring->target() == watched)
            delete m_ring;
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            break;
        // Enter on the keypad carries KeypadModifier, which is masked out here; Ctrl+Enter and the
        // like pass through untouched.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            break;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || button->property("takesKeys").toBool())
            break;
        // Repeats from a held key are swallowed without a click, so one long press acts once.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv
