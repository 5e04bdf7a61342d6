#include "link/PortQueue.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QTimer>

#include <deque>

namespace qv {

namespace {

constexpr int LockPollMs = 50;

struct PortState
{
    bool busy = false;
    std::deque<PortQueue::Awaiter *> waiting;
};

QHash<QString, PortState> &states()
{
    static QHash<QString, PortState> all;
    return all;
}

} // namespace

PortQueue::Turn::~Turn()
{
    if (m_port.isEmpty())
        return;
    m_lock = PortLock::Hold(); // the lock first, so the next turn can take it again
    PortQueue::giveBack(m_port);
}

PortQueue::Awaiter::Awaiter(QString port)
    : m_port(std::move(port))
{
}

PortQueue::Awaiter::Awaiter(Awaiter &&other) noexcept
    : m_port(std::move(other.m_port))
    , m_inLine(other.m_inLine)
    , m_waiter(other.m_waiter)
    , m_lock(std::move(other.m_lock))
{
}

PortQueue::Awaiter::~Awaiter() = default;

bool PortQueue::Awaiter::await_ready()
{
    PortState &state = states()[m_port];
    if (state.busy) {
        m_inLine = true;
        return false;
    }
    state.busy = true;
    m_lock = PortLock::tryHold(m_port);
    return m_lock.held();
}

void PortQueue::Awaiter::await_suspend(std::coroutine_handle<> waiter)
{
    m_waiter = waiter;
    if (m_inLine)
        states()[m_port].waiting.push_back(this);
    else
        startLockWait();
}

void PortQueue::Awaiter::onTurn()
{
    m_lock = PortLock::tryHold(m_port);
    if (m_lock.held())
        m_waiter.resume();
    else
        startLockWait();
}

void PortQueue::Awaiter::startLockWait()
{
    // Another program has the port: ask again now and then, for a bounded time.
    m_waited.start();
    m_poll = std::make_unique<QTimer>();
    m_poll->setInterval(LockPollMs);
    QObject::connect(m_poll.get(), &QTimer::timeout, m_poll.get(), [this] { pollLock(); });
    m_poll->start();
}

void PortQueue::Awaiter::pollLock()
{
    m_lock = PortLock::tryHold(m_port);
    if (!m_lock.held() && m_waited.elapsed() < PortLockWaitMs)
        return;
    m_poll->stop();
    if (!m_lock.held())
        PortLock::recordBusy(m_port);
    // Resumed from an event of its own: the timer that calls this belongs to this awaiter.
    resumeLater();
}

void PortQueue::Awaiter::resumeLater()
{
    const std::coroutine_handle<> waiter = m_waiter;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

bool PortQueue::isBusy(const QString &port)
{
    const auto it = states().constFind(port);
    return it != states().constEnd() && it->busy;
}

void PortQueue::giveBack(const QString &port)
{
    auto it = states().find(port);
    if (it == states().end())
        return;
    if (it->waiting.empty()) {
        states().erase(it);
        return;
    }
    // The port stays busy: it passes straight to the next waiter, from the event loop so the
    // exchange that just ended finishes unwinding first.
    PortQueue::Awaiter *next = it->waiting.front();
    it->waiting.pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next->onTurn(); }, Qt::QueuedConnection);
}

} // namespace qv
