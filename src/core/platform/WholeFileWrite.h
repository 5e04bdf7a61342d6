#pragma once

// The whole-file write itself, in plain POSIX calls: the user's files and the downloads are
// written the same way.
#include <QByteArray>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace wholefile {

// Every byte, or the errno of the write that failed.
inline int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return EIO;
        done += put;
    }
    return 0;
}

// A fresh file beside `target` that no one else can have opened: O_EXCL, and never a link.
inline int createBeside(const QByteArray &target, QByteArray *tempPath)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray("./") : target.left(slash + 1);
    // Kept well under the longest name a folder takes.
    const QByteArray name = target.mid(slash + 1).left(160);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempPath = folder + '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        const int fd = ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace wholefile

// Writes `bytes` as the whole file `target` (a local path) through a temporary file beside it,
// renamed into place only when every write, the sync and the close succeeded; otherwise the
// temporary file goes and the old file (or none) stays. Gives 0, or the errno of the failed
// step. A symbolic link at `target` is replaced itself: nothing is written through it.
inline int replaceFileWhole(const QByteArray &target, const QByteArray &bytes)
{
    QByteArray tempPath;
    const int fd = wholefile::createBeside(target, &tempPath);
    if (fd < 0)
        return errno;
    int error = wholefile::writeAll(fd, bytes);
    // An existing file keeps its permissions; a link or a new name gets the usual ones.
    struct stat existing {};
    if (error == 0 && ::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    // A full disk may only show at the sync (or at the close, on network file systems); a file
    // system that cannot sync says EINVAL, which is no failure of the write.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    // rename() replaces what is at the name, a symbolic link included, never what it points to.
    if (error == 0 && ::rename(tempPath.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(tempPath.constData());
    return error;
}

} // namespace qv
