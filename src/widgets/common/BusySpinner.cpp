/*
 * Shows a turning arc over a faint full ring, both kept as pixmaps. A timer advances m_angle and
 * asks for a repaint; paintEvent has renderParts rebuild the pixmaps when the size or the pixel
 * ratio no longer fits, then places the ring as it is and the arc rotated. The show and hide
 * events start and stop the timer, so a hidden spinner does not tick.
 */
#include "common/BusySpinner.h"

#include <QPainter>

namespace qv {

BusySpinner::BusySpinner(QWidget *parent, const QColor &color, qreal strokeWidth)
    : QWidget(parent)
    , m_color(color)
    , m_stroke(strokeWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 6 degrees per 16 ms tick make a full turn in 60 ticks, just under a second; the modulo
        // wraps 354 back to 0.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusySpinner::renderParts()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Half the stroke falls outside the box: a 48 pixel widget with stroke 4 gets side 44 at
    // offset 2, so the ink just touches the edges uncut.
    const qreal side = qMin(width(), height()) - m_stroke;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const auto drawn = [&](const QPen &pen, bool whole) {
        QPixmap part(pixels);
        part.setDevicePixelRatio(ratio);
        part.fill(Qt::transparent);
        QPainter p(&part);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen);
        if (whole)
            p.drawEllipse(box);
        else
            p.drawArc(box, 0, 100 * 16);
        return part;
    };
    QColor track = m_color;
    track.setAlphaF(0.25);
    m_ring = drawn(QPen(track, m_stroke), true);
    m_arc = drawn(QPen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap), false);
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    if (m_ring.isNull() || m_ring.deviceIndependentSize() != QSizeF(size())
        || !qFuzzyCompare(m_ring.devicePixelRatio(), devicePixelRatioF()))
        renderParts();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(0, 0, m_ring);
    // drawArc turns counter-clockwise from 3 o'clock; the turn goes clockwise by m_angle.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_angle);
    p.translate(-width() / 2.0, -height() / 2.0);
    p.drawPixmap(0, 0, m_arc);
}

void BusySpinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace qv
