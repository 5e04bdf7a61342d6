#include "common/FocusRing.h"

#include "common/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

const QColor RingBlue{0x0B, 0x4A, 0xA2};

} // namespace

FocusRing::FocusRing(QWidget *target)
    : QWidget(target->parentWidget())
    , m_target(target)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    follow();
}

void FocusRing::follow()
{
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    // Around the control where its container leaves room; against the container's edge the ring
    // comes in over the control's own border there rather than being cut off.
    QRect ring = m_target->geometry().adjusted(-Gap, -Gap, Gap, Gap);
    if (parentWidget())
        ring = ring.intersected(parentWidget()->rect());
    setGeometry(ring);
    show();
    raise();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A round control (the refresh button) gets a round ring; a square list or picture does not.
    const bool round = m_target && m_target->property(RoundProperty).toBool();
    const QRectF outer = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);
    const QRectF inner = QRectF(rect()).adjusted(2.75, 2.75, -2.75, -2.75);
    QPainterPath outerPath;
    QPainterPath innerPath;
    if (round) {
        outerPath.addEllipse(outer);
        innerPath.addEllipse(inner);
    } else {
        outerPath.addRoundedRect(outer, 8, 8);
        innerPath.addRoundedRect(inner, 7, 7);
    }
    p.setPen(QPen(Qt::white, 1.5));
    p.drawPath(innerPath);
    p.setPen(QPen(RingBlue, 2.5));
    p.drawPath(outerPath);
}

} // namespace qv
