#include "device/DeviceView.h"

#include "catalog/ModelCatalog.h"

#include "common/Theme.h"

#include <QPainter>

namespace qv {

namespace {

const char *const noImage = "asset/img/no_image.png";

} // namespace

DeviceView::Picture DeviceView::pictureFor(const QString &modelId, const QString &variant)
{
    // A variant without a picture of its own (such as "Unknown") keeps the initial picture at
    // the model's height; an unknown model keeps both.
    const ModelDescription *model = ModelCatalog::byId(modelId);
    if (!model)
        return Picture{QLatin1String(noImage), 240};
    const QString asset = model->pictureFor(variant);
    return Picture{asset.isEmpty() ? QLatin1String(noImage) : asset, model->pictureHeight};
}

DeviceView::DeviceView(const QString &modelId, const QString &variant, QWidget *parent)
    : QWidget(parent)
    , m_modelId(modelId)
    , m_variant(variant)
    , m_picture{QLatin1String(noImage), 240}
{
    setObjectName(QStringLiteral("deviceView"));
    setFixedSize(pictureWidth, m_picture.height);
}

QSize DeviceView::sizeHint() const
{
    return QSize(pictureWidth, m_picture.height);
}

void DeviceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_chosen)
        return;
    m_chosen = true;
    m_picture = pictureFor(m_modelId, m_variant);
    m_pixmap = QPixmap(QStringLiteral(":/") + m_picture.assetPath);
    setFixedSize(pictureWidth, m_picture.height);
    update();
}

void DeviceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = rect();
    if (m_pixmap.isNull()) {
        // A missing picture: the usual broken-image mark.
        p.fillRect(box, Theme::windowBackground);
        p.setPen(QPen(Theme::cancelGrey, 2));
        p.drawRect(box.adjusted(1, 1, -2, -2));
        p.drawLine(box.topLeft() + QPoint(8, 8), box.bottomRight() - QPoint(8, 8));
        p.drawLine(box.topRight() + QPoint(-8, 8), box.bottomLeft() + QPoint(8, -8));
        return;
    }
    // Cover: scale until both sides fill the box, then crop the middle.
    const QSizeF source = m_pixmap.deviceIndependentSize();
    const qreal scale = qMax(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF crop(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown);
    p.drawPixmap(QRectF(box), m_pixmap, crop);
}

} // namespace qv
