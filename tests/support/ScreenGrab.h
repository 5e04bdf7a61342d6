#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

namespace qv::test {

// Saves a picture of `w` as <QV_GRAB_DIR>/<name>.png when QV_GRAB_DIR is set (for looking at
// screens headless); does nothing otherwise. Header-only so GUI-free tests need no widgets.
inline bool saveGrab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_GRAB_DIR");
    if (dir.isEmpty())
        return false;
    // Let pending layouts settle first, as the event loop would before painting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace qv::test
