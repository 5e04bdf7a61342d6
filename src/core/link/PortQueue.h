#pragma once

#include <QString>

#include <coroutine>

namespace qv {

// Keeps exchanges on one port name apart: an exchange takes the port's turn before it opens the
// port and gives it back when done, and exchanges begun meanwhile wait in the order they began.
// Used from the event loop's thread only.
class PortQueue
{
public:
    // Holding a Turn means owning the port; it is given back when the Turn is destroyed.
    class Turn
    {
    public:
        explicit Turn(QString port) : m_port(std::move(port)) {}
        Turn(Turn &&other) noexcept : m_port(std::move(other.m_port)) { other.m_port.clear(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn &operator=(Turn &&) = delete;
        ~Turn();

    private:
        QString m_port;
    };

    class Awaiter
    {
    public:
        explicit Awaiter(QString port) : m_port(std::move(port)) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiter);
        Turn await_resume() { return Turn(m_port); }

    private:
        QString m_port;
    };

    // co_await PortQueue::take(name) gives the port's Turn once every earlier one has ended.
    static Awaiter take(const QString &port) { return Awaiter(port); }
    // Whether an exchange holds the port now (for tests and diagnostics).
    static bool isBusy(const QString &port);

private:
    static void giveBack(const QString &port);
};

} // namespace qv
