#include "home/QvLogo.h"

#include "common/Picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace qv {

QvLogo::QvLogo(QWidget *parent)
    : QWidget(parent)
    , m_picture(Picture::image(QStringLiteral(":/asset/img/icon/qv-device.png")))
{
    setObjectName(QStringLiteral("qvLogo"));
    setFixedSize(180, 30);
}

void QvLogo::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawImage(target, m_picture);
}

void QvLogo::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_taps < kTapsToOpen)
        ++m_taps;
    if (m_taps >= kTapsToOpen)
        Q_EMIT recordEditorRequested();
}

} // namespace qv
