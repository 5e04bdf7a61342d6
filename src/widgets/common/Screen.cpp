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
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(result);
}

void Screen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
