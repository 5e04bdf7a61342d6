#pragma once

// A small file system of the test's own (tmpfs, which only root may mount) that the test fills
// to the last byte, to see what the tool does on a full disk. A test that may not mount skips:
//
//     FullDisk disk;
//     if (!disk.mounted())
//         QSKIP("a full file system needs the right to mount a tmpfs");
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qv::test {

class FullDisk
{
public:
    FullDisk()
    {
        m_mounted = m_dir.isValid()
                    && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                               "size=512k,mode=0755")
                           == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

    // Takes every free byte with a hidden filler file; true once the file system refused one.
    // Folders and files made before stay as they are, and new (empty) names can still be made.
    bool fill()
    {
        const QByteArray filler = QFile::encodeName(m_dir.path() + QStringLiteral("/.filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        while (::write(fd, block, 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

    // Gives the space back.
    void release() { ::unlink(QFile::encodeName(m_dir.path() + QStringLiteral("/.filler")).constData()); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace qv::test
