/*
 * Gives screens their shared behaviour: a result delivered once, a starting point for the
 * keyboard, and new texts on a change of language.
 */
#include "common/Screen.h"

#include <QEvent>

namespace qv {

Screen::Screen(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
}

void Screen::finish(QVariant result)
{
    // The flag is set before the signal goes out, so a slot that calls finish again returns here
    // and no second result is sent.
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(result);
}

QWidget *Screen::initialFocus() const
{
    // The focus chain is a ring through the whole window: widgets outside this screen are skipped,
    // and coming back to the screen ends the search.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w))
            continue;
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && w->objectName() != QLatin1String("backButton") && w->objectName() != QLatin1String("overlayLoading")
            && !qobject_cast<const Screen *>(w))
            return w;
    }
    return nullptr;
}

void Screen::focusInitialControl()
{
    if (QWidget *first = initialFocus())
        first->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void Screen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
