/*
 * Waits, saves a grab of the window to the path in QV_SCREENSHOT, then ends the event loop with
 * status 0 if saved, else 1.
 */
#include "home/ScreenshotOnStart.h"

#include "platform/Delay.h"

#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cstdio>

namespace qv::ScreenshotOnStart {

bool requested()
{
    return !qEnvironmentVariable("QV_SCREENSHOT").isEmpty();
}

QCoro::Task<void> grabAndQuit(QWidget *window)
{
    // The window may be destroyed during the wait; the pointer is then null and the run ends as
    // failed.
    const QPointer<QWidget> target(window);
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("QV_SCREENSHOT_DELAY", &ok);
    co_await realWaitMs(ok ? delay : 1500);
    const QString path = qEnvironmentVariable("QV_SCREENSHOT");
    int status = 1;
    if (target && target->grab().save(path))
        status = 0;
    std::printf("%s %s\n", status == 0 ? "screenshot saved:" : "screenshot failed:", qPrintable(path));
    std::fflush(stdout);
    QCoreApplication::exit(status);
}

} // namespace qv::ScreenshotOnStart
