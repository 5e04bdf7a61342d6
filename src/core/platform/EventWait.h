#pragma once

#include <QObject>
#include <QTimer>

#include <coroutine>

namespace qv {

// A wait that ends once: at the first wake() or when its time limit runs out, whichever comes
// first; `co_await wait.ended()` gives whether it was woken. Connect the signals that end it to
// wake() (one wait may listen to several). Safer than awaiting a signal through QCoro, which
// resumes through a queued call: a second emission, or one queued just before a time-out,
// would run into the freed awaiter. Here every wake after the first does nothing, and the
// coroutine is resumed from an event loop turn of its own.
class EventWait : public QObject
{
    Q_OBJECT
public:
    // A negative limit waits without one.
    explicit EventWait(int timeoutMs);

    void wake();

    // `co_await wait.ended()`: true when woken, false when the time limit ran out.
    struct Ended
    {
        EventWait *wait;
        bool await_ready() const noexcept { return wait->m_ended; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { wait->m_waiter = waiter; }
        bool await_resume() const noexcept { return wait->m_woken; }
    };
    Ended ended() { return Ended{this}; }

private:
    void end(bool woken);

    QTimer m_timer;
    std::coroutine_handle<> m_waiter;
    bool m_ended = false;
    bool m_woken = false;
};

} // namespace qv
