/*
 * Routes waits through a global pointer that starts at the built-in timer source. waitMs follows
 * the pointer, while realWaitMs bypasses it.
 */
#include "platform/Delay.h"

#include <QCoroTimer>
#include <QTimer>

namespace qv {

namespace {
TimerDelaySource g_timerSource;
DelaySource *g_source = &g_timerSource;
} // namespace

QCoro::Task<void> TimerDelaySource::wait(int ms)
{
    co_await realWaitMs(ms);
}

DelaySource &delaySource()
{
    return *g_source;
}

void setDelaySource(DelaySource *source)
{
    // The source must outlive its time here, since only the pointer is kept.
    g_source = source ? source : &g_timerSource;
}

QCoro::Task<void> waitMs(int ms)
{
    co_await g_source->wait(ms);
}

int answerLimitMs(int ms)
{
    return g_source->answerLimitMs(ms);
}

QCoro::Task<void> realWaitMs(int ms)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    // A negative wait counts as 0.
    timer.start(ms < 0 ? 0 : ms);
    co_await qCoro(timer).waitForTimeout();
}

} // namespace qv
