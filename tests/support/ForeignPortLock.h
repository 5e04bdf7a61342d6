#pragma once

#include "link/PortLock.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::test {

// The port's lock as another program holds it: taken through a descriptor of its own (a lock
// belongs to the open file, so this process's PortLock cannot share it), naming `who`.
class ForeignPortLock
{
public:
    ~ForeignPortLock() { release(); }

    bool take(const QString &port, const QByteArray &who = QByteArrayLiteral("4242 otherprog\n"))
    {
        release();
        const QByteArray path = PortLock::lockFilePath(port).toLocal8Bit();
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            release();
            return false;
        }
        return ::ftruncate(m_fd, 0) == 0 && ::write(m_fd, who.constData(), size_t(who.size())) == who.size();
    }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace qv::test
