#include "link/PortQueue.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>

#include <deque>

namespace qv {

namespace {

struct PortState
{
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
};

QHash<QString, PortState> &states()
{
    static QHash<QString, PortState> all;
    return all;
}

} // namespace

PortQueue::Turn::~Turn()
{
    if (!m_port.isEmpty())
        PortQueue::giveBack(m_port);
}

bool PortQueue::Awaiter::await_ready()
{
    PortState &state = states()[m_port];
    if (state.busy)
        return false;
    state.busy = true;
    return true;
}

void PortQueue::Awaiter::await_suspend(std::coroutine_handle<> waiter)
{
    states()[m_port].waiting.push_back(waiter);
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
    // The port stays busy: it passes straight to the next waiter, resumed from the event loop so
    // the exchange that just ended finishes unwinding first.
    const std::coroutine_handle<> next = it->waiting.front();
    it->waiting.pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace qv
