#include "common/ArrowFocus.h"

#include <QRect>
#include <QScrollArea>
#include <QWidget>

#include <limits>

namespace qv::ArrowFocus {

namespace {

QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

QWidget *next(QWidget *from, int key, const QList<QWidget *> &candidates)
{
    QPoint direction;
    switch (key) {
    case Qt::Key_Left: direction = {-1, 0}; break;
    case Qt::Key_Right: direction = {1, 0}; break;
    case Qt::Key_Up: direction = {0, -1}; break;
    case Qt::Key_Down: direction = {0, 1}; break;
    default: return nullptr;
    }
    const bool horizontal = direction.y() == 0;
    const QRect start = globalRect(from);
    QWidget *best = nullptr;
    long long bestScore = std::numeric_limits<long long>::max();
    for (QWidget *candidate : candidates) {
        if (candidate == from || !candidate->isVisible() || !candidate->isEnabled())
            continue;
        const QRect r = globalRect(candidate);
        // Only what lies wholly beyond the start's edge in that direction (a little overlap
        // allowed for keys that lean into each other).
        const int along = horizontal ? (direction.x() > 0 ? r.left() - start.right() : start.left() - r.right())
                                     : (direction.y() > 0 ? r.top() - start.bottom() : start.top() - r.bottom());
        if (along < -4)
            continue;
        // Across: how far the centres are apart; a control in the same row or column wins over
        // a nearer one beside it.
        const QPoint delta = r.center() - start.center();
        const int across = horizontal ? qAbs(delta.y()) : qAbs(delta.x());
        const bool overlaps = horizontal ? (r.top() < start.bottom() && r.bottom() > start.top())
                                         : (r.left() < start.right() && r.right() > start.left());
        const long long score = (overlaps ? 0 : 1'000'000LL) + qMax(along, 0) * 4LL + across;
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

bool move(QWidget *from, int key, const QList<QWidget *> &candidates)
{
    QWidget *target = next(from, key, candidates);
    if (!target)
        return false;
    target->setFocus(Qt::TabFocusReason);
    for (QWidget *p = target->parentWidget(); p; p = p->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(p)) {
            scroll->ensureWidgetVisible(target, 24, 24);
            break;
        }
    }
    return true;
}

} // namespace qv::ArrowFocus
