#pragma once

#include <QCoroTask>
#include <QString>

namespace qv {

// How long an operation waits for a port another program is using before it gives up.
inline constexpr int PortLockWaitMs = 5000;

// Keeps two programs (the app and qvtool, or two qvtools) off one port: an exclusive lock on a
// file named after the port in the user's runtime folder ($XDG_RUNTIME_DIR, else
// /tmp/qv-locks-<uid>), which holds the pid and name of the program that has it. Within one
// process the lock is shared: every exchange takes it for itself (through PortQueue's turn) and
// an operation takes it for its whole run, so the other program cannot slip in between its
// exchanges. The system drops the lock when the holder ends, however it ends.
//
// Used from the event loop's thread only.
class PortLock
{
public:
    // This process's share of a port's lock; given back when destroyed.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold();

        bool held() const { return !m_port.isEmpty(); }
        const QString &port() const { return m_port; }

    private:
        friend class PortLock;
        Hold(QString port, QString key) : m_port(std::move(port)), m_key(std::move(key)) {}
        void release();
        QString m_port;
        QString m_key; // the lock's file as it was taken: the name may lead elsewhere by the end
    };

    // Takes the lock now if this process has it or no other program does; otherwise no Hold.
    static Hold tryHold(const QString &port);
    // Takes the lock, waiting (real time, the port's file polled) at most `waitMs`. A port still
    // in use then gives no Hold and records the busy port as lastPortError(port).
    static QCoro::Task<Hold> hold(QString port, int waitMs = PortLockWaitMs);
    // Whether this process holds the port's lock now.
    static bool heldHere(const QString &port);
    // Who holds the port's lock, as its file tells: "qvtool, process 1234" ("" when unknown).
    static QString holderOf(const QString &port);
    // The busy port's error, naming the holder where the lock file tells it.
    static void recordBusy(const QString &port);
    // The lock file of a port (for tests and diagnostics); "" when no runtime folder is usable.
    static QString lockFilePath(const QString &port);
};

} // namespace qv
