#include "device/DeviceView.h"

#include "common/Theme.h"

#include <QPainter>

namespace qv {

namespace {

const char *const noImage = "asset/img/no_image.png";

struct PictureRow
{
    const char *modelId;
    const char *variant; // nullptr: any variant
    const char *assetPath; // nullptr: the initial picture
    int height;
};

// First matching row wins; a model's last row (any variant) gives its height for a variant
// that has no picture of its own, such as "Unknown".
constexpr PictureRow pictureRows[] = {
    {"qv-tarn", nullptr, "asset/tarn/img/tarnKey.png", 200},
    {"qv-vell", nullptr, "asset/vell/img/VellKey.jpg", 240},
    {"qv-kiro", "std", "asset/kiro/img/KeyStd.png", 240},
    {"qv-kiro", "flip", "asset/kiro/img/KeyFlip.png", 240},
    {"qv-kiro", nullptr, nullptr, 240},
    {"qv-morv", "rh", "asset/morv/img/KeyRH.png", 280},
    {"qv-morv", "lh", "asset/morv/img/KeyLH.png", 280},
    {"qv-morv", nullptr, nullptr, 280},
    {"qv-ravo", "std", "asset/ravo/img/KeyStd.png", 250},
    {"qv-ravo", "flip", "asset/ravo/img/KeyFlip.png", 250},
    {"qv-ravo", nullptr, nullptr, 250},
};

} // namespace

DeviceView::Picture DeviceView::pictureFor(const QString &modelId, const QString &variant)
{
    for (const PictureRow &row : pictureRows) {
        if (modelId != QLatin1String(row.modelId))
            continue;
        if (row.variant && variant != QLatin1String(row.variant))
            continue;
        return Picture{QLatin1String(row.assetPath ? row.assetPath : noImage), row.height};
    }
    return Picture{QLatin1String(noImage), 240};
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
