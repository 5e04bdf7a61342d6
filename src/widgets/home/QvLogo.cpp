/*
 * Draws the logo from a pixmap cached in m_shown and counts left-button releases inside the
 * widget, emitting recordEditorRequested once the count is full.
 */
#include "home/QvLogo.h"

#include "common/Picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace qv {

QvLogo::QvLogo(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qvLogo"));
    setFixedSize(180, 30);
}

void QvLogo::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // A load that yields a null pixmap is not remembered as failed: the next paint tries it again.
    if (m_shown.isNull() || !qFuzzyCompare(m_shown.devicePixelRatio(), ratio))
        m_shown = Picture::fitted(QStringLiteral(":/asset/img/icon/qv-device.png"), size(), ratio);
    if (m_shown.isNull())
        return;
    QPainter p(this);
    const QSizeF shown = m_shown.deviceIndependentSize();
    p.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_shown);
}

void QvLogo::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The count stops at kTapsToOpen, so it cannot overflow however long the widget lives.
    if (m_taps < kTapsToOpen)
        ++m_taps;
    if (m_taps >= kTapsToOpen)
        Q_EMIT recordEditorRequested();
}

} // namespace qv
