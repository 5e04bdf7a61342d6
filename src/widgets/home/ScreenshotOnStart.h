#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace qv {

// Debug aid kept out of users' way: with QV_SCREENSHOT=<file.png> in the environment the app
// saves a picture of its window once the home screen has settled, then quits.
// QV_SCREENSHOT_DELAY (ms, default 1500) sets how long it waits after showing.
namespace ScreenshotOnStart {

bool requested();
QCoro::Task<void> grabAndQuit(QWidget *window);

} // namespace ScreenshotOnStart
} // namespace qv
