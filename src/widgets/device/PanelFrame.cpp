/*
 * Draws a white strip with a rounded border and asks its layout for no more room than its content
 * needs.
 */
#include "device/PanelFrame.h"

#include "common/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace qv {

PanelFrame::PanelFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("panelFrame"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

void PanelFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half the pen's width, so the border is not clipped at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(Theme::divider, 1));
    p.drawPath(path);
}

} // namespace qv
