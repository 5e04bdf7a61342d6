#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace qv::WindowSetup {

inline constexpr QSize kMinimumSize{1200, 720};
inline constexpr QSize kMaximumSize{2400, 1440};

// The frame for a screen of scale factor `scale`: 1200 × scale by 720 × scale, kept within
// the size limits and centred on `screenFrame`.
QRect frameFor(const QRect &screenFrame, qreal scale);

// Title and size limits at once; then the frame from the scale factor of the screen that
// shows the window (`scaleOverride` > 0 replaces that factor, for tests and screenshots).
void setupWindow(QWidget *window, qreal scaleOverride = 0);

} // namespace qv::WindowSetup
