#pragma once

#include <QList>

class QWidget;

namespace qv {

// Arrow keys among a group of controls laid out in rows and columns (the keys of the settings
// screen, the keys of a key selection page): the focus goes to the nearest control in the
// arrow's direction, by where the controls are drawn, so a staggered keyboard row or a side
// column is reached the way the eye expects.
namespace ArrowFocus {

// The control among `candidates` that `key` (Qt::Key_Left ... Qt::Key_Down) leads to from
// `from`; nullptr when there is none that way or `key` is no arrow. Hidden and disabled
// candidates are passed over.
QWidget *next(QWidget *from, int key, const QList<QWidget *> &candidates);

// Moves the focus there and scrolls it into view; false when there was nowhere to go.
bool move(QWidget *from, int key, const QList<QWidget *> &candidates);

} // namespace ArrowFocus

} // namespace qv
