/*
 * Draws the stick's position as a dot in a circle fitted to the widget. setPosition() stores the
 * raw reading and asks for a repaint; paintEvent() then draws the fixed marks and, with a reading,
 * the dot where dotCentre() puts it. circleRect() is the one source of the geometry, so dot and
 * marks follow a resize together.
 */
#include "stick/StickView.h"

#include "common/Theme.h"
#include "device/StickReadings.h"
#include "link/SerialOps.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr qreal Margin = 8;
constexpr qreal DotRadius = 9;
constexpr qreal CentreMark = 10;
const QColor forwardBand{0x3D, 0x8B, 0xE8, 0x22};
const QColor dotColour{0xE5, 0x6A, 0x1F};

// A raw reading as a share of the half travel: -1 at 0, 0 at the centre, 1 at 1024.
qreal share(int reading)
{
    // With the centre at 512, a reading of 768 gives 256 / 512 = 0.5. The clamp holds readings
    // above 1024 at 1.
    return std::clamp(qreal(reading - StickReadings::Centre) / StickReadings::Centre, -1.0, 1.0);
}

} // namespace

StickView::StickView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stickView"));
    setMinimumSize(160, 160);
}

void StickView::setPosition(int x, int y)
{
    const bool reading = x != NoAnswer && y != NoAnswer;
    if (reading == m_hasReading && (!reading || (x == m_x && y == m_y)))
        return;
    m_hasReading = reading;
    if (reading) {
        m_x = x;
        m_y = y;
    }
    update();
}

QRectF StickView::circleRect() const
{
    // A 220 by 220 widget gives a side of 204, placed 8 in from each edge.
    const qreal side = std::min(width(), height()) - 2 * Margin;
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

QPointF StickView::dotCentre() const
{
    const QRectF circle = circleRect();
    if (!m_hasReading)
        return circle.center();
    // Shortened by the dot's radius so that the whole dot stays inside: 102 - 9 = 93 in that
    // widget.
    const qreal radius = circle.width() / 2 - DotRadius;
    // y is negated because widget coordinates grow downwards.
    QPointF offset(share(m_x) * radius, -share(m_y) * radius);
    // A corner reading stays on the rim instead of leaving the circle.
    const qreal length = std::hypot(offset.x(), offset.y());
    // With both axes at 1024 the offset (93, -93) is about 131.5 long and shrinks to about (65.8,
    // -65.8), keeping its direction.
    if (length > radius)
        offset *= radius / length;
    return circle.center() + offset;
}

void StickView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();
    const QPointF centre = circle.center();
    const qreal radius = circle.width() / 2;

    p.setPen(QPen(Theme::divider, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(circle);

    // Where the angle adjustment takes a push as forward.
    QPainterPath disc;
    // One pixel smaller on each side, so the band does not tint the rim's line.
    disc.addEllipse(circle.adjusted(1, 1, -1, -1));
    const qreal forwardTop = centre.y() - share(StickReadings::ForwardMinimumY) * radius;
    QPainterPath band;
    band.addRect(QRectF(circle.left(), circle.top(), circle.width(), forwardTop - circle.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(forwardBand);
    p.drawPath(disc.intersected(band));

    // Half-travel ring and the axes.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::divider, 1, Qt::DashLine));
    p.drawEllipse(centre, radius / 2, radius / 2);
    p.setPen(QPen(Theme::divider, 1));
    p.drawLine(QPointF(circle.left() + 4, centre.y()), QPointF(circle.right() - 4, centre.y()));
    p.drawLine(QPointF(centre.x(), circle.top() + 4), QPointF(centre.x(), circle.bottom() - 4));

    // The centre mark.
    p.setPen(QPen(Theme::panelBlue, 2));
    p.drawLine(centre - QPointF(CentreMark, 0), centre + QPointF(CentreMark, 0));
    p.drawLine(centre - QPointF(0, CentreMark), centre + QPointF(0, CentreMark));
    p.drawEllipse(centre, 4, 4);

    if (!m_hasReading)
        return;
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(dotColour);
    p.drawEllipse(dotCentre(), DotRadius, DotRadius);
}

} // namespace qv
