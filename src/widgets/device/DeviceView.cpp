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
    m_shown = QPixmap();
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
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(box.size()) * ratio).toSize();
    if (m_shown.isNull() || m_shown.size() != pixels)
        m_shown = coverPicture(m_pixmap, pixels, ratio);
    p.drawPixmap(box.topLeft(), m_shown);
}

QPixmap DeviceView::coverPicture(const QPixmap &source, const QSize &pixels, qreal ratio)
{
    // Cover: scale until both sides fill the box, then crop the middle.
    const QSizeF from = source.size();
    const qreal scale = qMax(pixels.width() / from.width(), pixels.height() / from.height());
    const QSizeF kept(pixels.width() / scale, pixels.height() / scale);
    const QRect crop = QRectF(QPointF((from.width() - kept.width()) / 2, (from.height() - kept.height()) / 2), kept)
                           .toAlignedRect()
                           .intersected(source.rect());
    QPixmap shown = source.copy(crop).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    return shown;
}

} // namespace qv
