#include "platform/EventWait.h"

#include <utility>

namespace qv {

EventWait::EventWait(int timeoutMs)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { end(false); });
    if (timeoutMs >= 0)
        m_timer.start(timeoutMs);
}

void EventWait::wake()
{
    end(true);
}

void EventWait::end(bool woken)
{
    if (m_ended)
        return;
    m_ended = true;
    m_woken = woken;
    m_timer.stop();
    if (!m_waiter)
        return;
    // Resumed from an event of its own, never inside the emission (or the time-out) that ended
    // the wait: the resumed coroutine may at once destroy the sender, this wait and its timer.
    // The event is not tied to this object, which is alive until then: a suspended coroutine's
    // frame stays until it has been resumed.
    QTimer::singleShot(0, [waiter = std::exchange(m_waiter, {})] { waiter.resume(); });
}

} // namespace qv
