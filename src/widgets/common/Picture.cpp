#include "common/Picture.h"

#include <QResource>

#include <cstring>

namespace qv::Picture {

namespace {

constexpr char kMagic[] = "QVARGB32";
constexpr qint64 kHeaderSize = 16;
constexpr quint32 kMaxSide = 4096;

quint32 readLittleEndian32(const uchar *bytes)
{
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

// The ready pixels, pointing into the executable's own bytes when they are aligned for it.
QImage bakedImage(const QString &path)
{
    if (!path.startsWith(QLatin1String(":/")))
        return {};
    const QResource baked(QStringLiteral(":/baked") + path.mid(1));
    if (!baked.isValid() || baked.compressionAlgorithm() != QResource::NoCompression || baked.size() < kHeaderSize)
        return {};
    const uchar *data = baked.data();
    if (std::memcmp(data, kMagic, 8) != 0)
        return {};
    const quint32 width = readLittleEndian32(data + 8);
    const quint32 height = readLittleEndian32(data + 12);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide
        || baked.size() != kHeaderSize + qint64(width) * height * 4)
        return {};
    const uchar *pixels = data + kHeaderSize;
    const QImage view(pixels, int(width), int(height), int(width) * 4, QImage::Format_ARGB32_Premultiplied);
    // QImage wants its rows 32-bit aligned; resource data usually is, and otherwise gets a copy.
    return reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0 ? view : view.copy();
}

} // namespace

QImage image(const QString &path)
{
    const QImage baked = bakedImage(path);
    return baked.isNull() ? QImage(path) : baked;
}

QPixmap pixmap(const QString &path)
{
    return QPixmap::fromImage(image(path));
}

QIcon icon(const QString &path)
{
    const QPixmap picture = pixmap(path);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

} // namespace qv::Picture
