#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qv::Picture {

// The picture at a resource path such as ":/asset/img/icon/qv-device.png"; null when unreadable.
QPixmap pixmap(const QString &path);
// An icon read when first drawn, at the pixels of what draws it; null when the file is missing.
QIcon icon(const QString &path);

// The picture scaled to fit `box` (logical pixels, aspect kept) on a screen of `ratio` device
// pixels per logical pixel: as many pixels as the screen shows there, marked with that ratio, so
// a widget draws it at the box's size, sharp, whatever the scale factor. Null when unreadable.
QPixmap fitted(const QString &path, QSize box, qreal ratio);

} // namespace qv::Picture
