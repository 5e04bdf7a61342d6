#pragma once

#include "link/PortLock.h"

#include <QElapsedTimer>
#include <QString>

#include <coroutine>
#include <memory>

class QTimer;

namespace qv {

// Keeps exchanges on one port name apart: an exchange takes the port's turn before it opens the
// port and gives it back when done, and exchanges begun meanwhile wait in the order they began.
// The turn also holds the port's lock against other programs (PortLock), waited for a bounded
// time once the turn has come; a turn that could not get it opens nothing (the exchange fails
// with the busy port as lastPortError). Used from the event loop's thread only.
class PortQueue
{
public:
    // Holding a Turn means owning the port; it is given back when the Turn is destroyed.
    class Turn
    {
    public:
        Turn(QString port, PortLock::Hold lock) : m_port(std::move(port)), m_lock(std::move(lock)) {}
        Turn(Turn &&other) noexcept : m_port(std::move(other.m_port)), m_lock(std::move(other.m_lock)) { other.m_port.clear(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn &operator=(Turn &&) = delete;
        ~Turn();

        // Whether the port's lock came with the turn.
        bool locked() const { return m_lock.held(); }

    private:
        QString m_port;
        PortLock::Hold m_lock;
    };

    class Awaiter
    {
    public:
        explicit Awaiter(QString port);
        ~Awaiter();
        // Moved only before it is awaited (the waiting line keeps its address afterwards).
        Awaiter(Awaiter &&other) noexcept;
        Awaiter(const Awaiter &) = delete;
        Awaiter &operator=(const Awaiter &) = delete;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiter);
        Turn await_resume() { return Turn(m_port, std::move(m_lock)); }

    private:
        friend class PortQueue;
        // The turn has come: take the lock (or wait for it), then resume the waiter.
        void onTurn();
        void startLockWait();
        void pollLock();
        void resumeLater();

        QString m_port;
        bool m_inLine = false;
        std::coroutine_handle<> m_waiter;
        PortLock::Hold m_lock;
        std::unique_ptr<QTimer> m_poll;
        QElapsedTimer m_waited;
    };

    // co_await PortQueue::take(name) gives the port's Turn once every earlier one has ended.
    static Awaiter take(const QString &port) { return Awaiter(port); }
    // Whether an exchange holds the port now (for tests and diagnostics).
    static bool isBusy(const QString &port);

private:
    static void giveBack(const QString &port);
};

} // namespace qv
