/*
 * Gives a window its title and size limits, then a centred frame computed from the screen's scale
 * factor.
 */
#include "home/WindowSetup.h"

#include <QScreen>
#include <QWidget>


namespace qv::WindowSetup {

QRect frameFor(const QRect &screenFrame, qreal scale)
{
    const QSize wanted(qRound(kMinimumSize.width() * scale), qRound(kMinimumSize.height() * scale));
    // Scale 1.5 gives 1800 × 1080 unchanged; scale 3 asks for 3600 × 2160 and is cut to 2400 ×
    // 1440.
    const QSize size = wanted.expandedTo(kMinimumSize).boundedTo(kMaximumSize);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(screenFrame.center());
    return frame;
}

void setupWindow(QWidget *window, qreal scaleOverride)
{
    window->setWindowTitle(QStringLiteral("QV-Device Key Setting Tool"));
    window->setMinimumSize(kMinimumSize);
    window->setMaximumSize(kMaximumSize);
    // Without a screen the title and limits still apply, but the geometry stays as it was.
    QScreen *screen = window->screen();
    if (!screen)
        return;
    const qreal scale = scaleOverride > 0 ? scaleOverride : screen->devicePixelRatio();
    window->setGeometry(frameFor(screen->geometry(), scale));
}

} // namespace qv::WindowSetup
