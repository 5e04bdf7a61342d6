#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace qv::Picture {

// The pictures of the first screen are also compiled in as ready pixels (made at build time by
// qv-bake-picture, under ":/baked" + the picture's own path): drawing them needs no decoding and
// no picture format plugins, which Qt would otherwise load before the window first shows.
// Any other picture, or one whose ready pixels are missing or damaged, is read from its file.

// The picture at a resource path such as ":/asset/img/icon/qv-device.png"; null when unreadable.
QImage image(const QString &path);
QPixmap pixmap(const QString &path);
QIcon icon(const QString &path);

} // namespace qv::Picture
