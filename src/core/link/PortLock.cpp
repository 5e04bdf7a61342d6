#include "link/PortLock.h"

#include "link/LinkConsole.h"
#include "link/PortStatus.h"
#include "platform/Delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr int PollMs = 50;
constexpr qsizetype MaxHolderBytes = 256;

struct Entry
{
    int fd = -1; // -1: no runtime folder, the port goes unlocked
    int refs = 0;
};

QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> all;
    return all;
}

// A folder only this user can write into: the lock files must not be planted by anyone else.
bool ownPrivateFolder(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

QString runtimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.startsWith('/') && ownPrivateFolder(xdg))
        return QString::fromLocal8Bit(xdg);
    const QByteArray own = QByteArrayLiteral("/tmp/qv-locks-") + QByteArray::number(::getuid());
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else's folder, or a link planted under the name: no lock rather than theirs.
    return ownPrivateFolder(own) ? QString::fromLocal8Bit(own) : QString();
}

QString lockKey(const QString &port)
{
    // Two names of one device (/dev/serial/by-id/... and /dev/ttyACM0) share one lock.
    const QString canonical = QFileInfo(port).canonicalFilePath();
    return canonical.isEmpty() ? port : canonical;
}

QString programName()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

// Takes the lock file's lock without waiting; -1 when another program holds it (or it cannot
// be opened, errno telling which).
int lockFileNow(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    // Who has the port, for the message of the program that waits for it.
    const QByteArray who = QByteArray::number(qint64(::getpid())) + ' ' + programName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, who.constData(), size_t(who.size()), 0) != who.size())
        linkConsoleLine(QStringLiteral("lock: could not note the holder in %1").arg(path));
    return fd;
}

} // namespace

PortLock::Hold::Hold(Hold &&other) noexcept
    : m_port(std::move(other.m_port))
    , m_key(std::move(other.m_key))
{
    other.m_port.clear();
}

PortLock::Hold &PortLock::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_port = std::move(other.m_port);
        m_key = std::move(other.m_key);
        other.m_port.clear();
    }
    return *this;
}

PortLock::Hold::~Hold()
{
    release();
}

void PortLock::Hold::release()
{
    if (m_port.isEmpty())
        return;
    auto it = entries().find(m_key);
    m_port.clear();
    if (it == entries().end() || --it->refs > 0)
        return;
    if (it->fd >= 0) {
        // An empty file names nobody: a waiter never blames a program that is done.
        if (::ftruncate(it->fd, 0) != 0)
            linkConsoleLine(QStringLiteral("lock: could not clear the holder"));
        ::close(it->fd); // drops the lock
    }
    entries().erase(it);
}

QString PortLock::lockFilePath(const QString &port)
{
    // A name that leads to no file (a test's scripted port, an unplugged device) is no port
    // another program could share; its exchange fails or goes on as before.
    if (QFileInfo(port).canonicalFilePath().isEmpty())
        return {};
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/qv-port-") + QString::fromLatin1(QUrl::toPercentEncoding(lockKey(port))) + QStringLiteral(".lock");
}

PortLock::Hold PortLock::tryHold(const QString &port)
{
    const QString key = lockKey(port);
    auto it = entries().find(key);
    if (it != entries().end()) {
        ++it->refs;
        return Hold(port, key);
    }
    const QString path = lockFilePath(port);
    Entry entry;
    entry.refs = 1;
    if (!path.isEmpty()) {
        entry.fd = lockFileNow(path);
        if (entry.fd < 0) {
            if (errno == EWOULDBLOCK)
                return Hold();
            // A lock file that cannot be made at all must not keep the device from being used.
            linkConsoleLine(QStringLiteral("lock: %1 cannot be used (%2); the port goes unlocked").arg(path, QString::fromLocal8Bit(strerror(errno))));
        }
    }
    entries().insert(key, entry);
    return Hold(port, key);
}

QCoro::Task<PortLock::Hold> PortLock::hold(QString port, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Hold taken = tryHold(port);
        if (taken.held())
            co_return taken;
        if (clock.elapsed() >= waitMs)
            break;
        // Real time: the other program's run does not follow the tests' skipped delays.
        co_await realWaitMs(PollMs);
    }
    recordBusy(port);
    co_return Hold();
}

bool PortLock::heldHere(const QString &port)
{
    return entries().contains(lockKey(port));
}

QString PortLock::holderOf(const QString &port)
{
    const QString path = lockFilePath(port);
    if (path.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    char buffer[MaxHolderBytes];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0)
        return {};
    const QString line = QString::fromUtf8(buffer, got).section(QLatin1Char('\n'), 0, 0);
    bool ok = false;
    const qint64 pid = line.section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return {};
    QString name = line.section(QLatin1Char(' '), 1);
    // The name goes into a one-line message: nothing that could break or colour it.
    name.removeIf([](QChar c) { return !c.isPrint(); });
    return QStringLiteral("%1, process %2").arg(name.left(64), QString::number(pid));
}

void PortLock::recordBusy(const QString &port)
{
    const QString holder = holderOf(port);
    recordPortError(port, LinkError::make(LinkError::Kind::PortBusy,
                                          holder.isEmpty() ? QStringLiteral("by another program") : QStringLiteral("by %1").arg(holder)));
}

} // namespace qv
