#include "common/Picture.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>

namespace qv::Picture {

namespace {

// An icon read from its file when it is first drawn, at the pixels of the device it is drawn
// on. Reading a picture makes Qt load its picture format plugins; an icon made in a constructor
// of the first screen would bring them into the start, before the window is shown.
class FileIconEngine : public QIconEngine
{
public:
    explicit FileIconEngine(const QString &path)
        : m_path(path)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap shown = scaledPixmap(rect.size(), mode, state, ratio);
        if (shown.isNull())
            return;
        const QSizeF size = shown.deviceIndependentSize();
        painter->drawPixmap(QPointF(rect.x() + (rect.width() - size.width()) / 2,
                                    rect.y() + (rect.height() - size.height()) / 2),
                            shown);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        if (m_shown.isNull() || m_box != size || !qFuzzyCompare(m_shown.devicePixelRatio(), scale))
            m_shown = fitted(m_path, size, scale);
        m_box = size;
        return m_shown;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new FileIconEngine(m_path); }
    bool isNull() override { return !QFile::exists(m_path); }

private:
    QString m_path;
    QSize m_box;
    QPixmap m_shown;
};

} // namespace

QPixmap pixmap(const QString &path)
{
    return QPixmap(path);
}

QIcon icon(const QString &path)
{
    if (!QFile::exists(path))
        return {};
    return QIcon(new FileIconEngine(path));
}

QPixmap fitted(const QString &path, QSize box, qreal ratio)
{
    const QPixmap source = pixmap(path);
    if (source.isNull() || box.isEmpty())
        return {};
    const qreal scale = ratio > 0 ? ratio : 1.0;
    QPixmap shown = source.scaled((QSizeF(box) * scale).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(scale);
    return shown;
}

} // namespace qv::Picture
