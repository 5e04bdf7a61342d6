/*
 * Unpacks a ZIP archive in three passes, all inside one call. The first pass lists and vets the
 * entries through an open libzip handle and keeps what it learned about each in a record; the
 * second writes those records out below a temporary folder; the third renames the top-level
 * results into the target. The helpers answer with an empty string for success or a message for
 * failure, and the first message ends the run. Scope guards release the handles on every return
 * path, so an early return needs no cleanup of its own.
 */
#include "platform/ArchiveExtract.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// Serves both as the mask for stored bits and as the mode of new folders. It drops set-user-ID and
// the like and write access for others: 04777 & 0755 is 0755.
constexpr quint32 KeptPermissions = 0755;
constexpr quint32 PlainFilePermissions = 0644;

// What the vetting pass hands to the writing pass. A folder keeps declaredSize 0, and its
// permissions are not applied.
struct Entry
{
    zip_uint64_t index = 0;
    QString name;
    bool folder = false;
    quint32 permissions = PlainFilePermissions;
    qint64 declaredSize = 0;
};

// The Unix mode sits in the upper 16 bits of the external attributes: 0x81ED0000 gives 0x81ED,
// which is 0100755, a regular file with 0755. An archive made on another system yields 0, which
// later reads as "no type, default permissions".
quint32 storedMode(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return 0;
    return attributes >> 16;
}

// Reads errno, so call it straight after the failed system call. Callers' scope guards close their
// handles only after this text is built.
QString systemError(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Writes one entry's bytes to `path`, which must not exist yet. `totalLeft` is what all entries
// may still write; it goes down by what this one wrote.
QString writeEntry(zip_t *archive, const Entry &entry, const QString &path, const ExtractLimits &limits,
                   qint64 *totalLeft)
{
    // Opened by index, not by name, so entries that share a name each deliver their own bytes.
    zip_file_t *in = zip_fopen_index(archive, entry.index, 0);
    if (!in)
        return QStringLiteral("cannot read %1: %2").arg(entry.name, QString::fromUtf8(zip_strerror(archive)));
    const auto closeIn = qScopeGuard([in] { zip_fclose(in); });

    const QByteArray local = QFile::encodeName(path);
    // O_EXCL makes two entries that lead to one path, such as "a" and "./a", fail here instead of
    // overwriting each other.
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, entry.permissions);
    if (fd < 0)
        return systemError(QStringLiteral("cannot create ") + entry.name);
    const auto closeOut = qScopeGuard([fd] { ::close(fd); });

    char buffer[16384];
    qint64 written = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(in, buffer, sizeof buffer);
        if (got < 0)
            return QStringLiteral("damaged entry %1: %2").arg(entry.name, QString::fromUtf8(zip_file_strerror(in)));
        if (got == 0)
            break;
        // What comes out is counted, whatever the entry declared.
        written += got;
        *totalLeft -= got;
        // Checked before the chunk is written, so bytes past a cap never reach the disk. With
        // 20000 declared, a first chunk of 16384 passes, and a second full one brings the count to
        // 32768 and ends the run.
        if (written > entry.declaredSize || written > limits.maxEntryBytes)
            return QStringLiteral("%1 unpacks to more than it declares (%2 bytes)").arg(entry.name).arg(entry.declaredSize);
        if (*totalLeft < 0)
            return QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes);
        // write() may take only part of the chunk; `done` keeps the position, and an interrupted
        // call is repeated from there.
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return systemError(QStringLiteral("cannot write ") + entry.name);
            }
            done += put;
        }
    }
    // The process's umask must not take away what the archive stores.
    if (::fchmod(fd, entry.permissions) != 0)
        return systemError(QStringLiteral("cannot set the permissions of ") + entry.name);
    // A full disk may only show here; a file system that cannot sync says EINVAL.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return systemError(QStringLiteral("cannot write ") + entry.name);
    return QString();
}

// Makes each step in turn: "bin/x64" makes root/bin, then root/bin/x64. An empty `relative`, as
// for a top-level file, makes nothing and succeeds. EEXIST is fine because entries share parents;
// the lstat then catches a file "a" standing where "a/b" needs a folder.
QString makeFolders(const QString &root, const QString &relative)
{
    QString path = root;
    const QStringList steps = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        path += QLatin1Char('/') + step;
        const QByteArray local = QFile::encodeName(path);
        if (::mkdir(local.constData(), KeptPermissions) != 0 && errno != EEXIST)
            return systemError(QStringLiteral("cannot make ") + relative);
        struct stat info {};
        // Only folders made here may lie on the way: nothing the archive wrote may be followed.
        if (::lstat(local.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return QStringLiteral("%1 is not a folder").arg(relative);
    }
    return QString();
}

// Clears whatever holds the name first, since rename() cannot put a file over a folder or replace
// a folder that still has content.
QString replaceInFolder(const QString &from, const QString &to)
{
    const QFileInfo existing(to);
    // Links are tested before folders because isDir() follows them: a link to a folder must be
    // removed itself, not have its target emptied.
    if (existing.isSymLink() || existing.isFile()) {
        if (!QFile::remove(to))
            return QStringLiteral("cannot replace ") + to;
    } else if (existing.isDir()) {
        if (!QDir(to).removeRecursively())
            return QStringLiteral("cannot replace ") + to;
    }
    // Both paths lie under the same target folder, so this is a rename rather than a copy.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return systemError(QStringLiteral("cannot move into place ") + to);
    return QString();
}

} // namespace

// The steps of an entry's path without empty and "." steps: "./bin//tool" is "bin/tool". A "."
// kept as a step of its own would name the target folder itself, which the move of the extracted
// top-level entries would then remove whole.
static QStringList pathSteps(const QString &name)
{
    QStringList steps = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    steps.removeAll(QStringLiteral("."));
    return steps;
}

// Works on the stored name, before pathSteps tidies it.
QString archiveEntryProblem(const QString &name, quint32 mode)
{
    if (name.isEmpty())
        return QStringLiteral("an entry without a name");
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("absolute path %1").arg(name);
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("backslash in %1").arg(name);
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return QStringLiteral("drive prefix in %1").arg(name);
    // System calls take C strings, so a path would end at the NUL and name something else than
    // what was checked.
    if (name.contains(QChar(0)))
        return QStringLiteral("NUL in an entry name");
    // Only a whole step counts: "a/../b" is refused, "a..b" is allowed.
    const QStringList steps = name.split(QLatin1Char('/'));
    for (const QString &step : steps) {
        if (step == QLatin1String(".."))
            return QStringLiteral("\"..\" in %1").arg(name);
    }
    // Type bits of 0 pass as an ordinary entry, since archives without Unix modes have none.
    const quint32 type = mode & S_IFMT;
    if (type == S_IFLNK)
        return QStringLiteral("symbolic link %1").arg(name);
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
        return QStringLiteral("special entry %1").arg(name);
    return QString();
}

// On failure `ok` stays false and `entries` holds the names read so far, including the refused
// one. The caps must not be negative, as the one for a single entry is compared unsigned.
ArchiveExtraction extractArchive(const QString &archivePath, const QString &folder, ExtractLimits limits)
{
    ArchiveExtraction result;
    int openError = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &openError);
    if (!archive) {
        // A failed zip_open leaves no handle to ask, so the text is built from the bare error
        // code.
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        result.error = QStringLiteral("not a readable archive: %1").arg(QString::fromUtf8(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return result;
    }
    const auto closeArchive = qScopeGuard([archive] { zip_discard(archive); });

    QList<Entry> entries;
    qint64 declaredTotal = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *rawName = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName) {
            result.error = QStringLiteral("entry %1 has no readable name").arg(i);
            return result;
        }
        Entry entry;
        entry.index = zip_uint64_t(i);
        entry.name = QString::fromUtf8(rawName);
        result.entries << entry.name;
        const quint32 mode = storedMode(archive, entry.index);
        if (const QString problem = archiveEntryProblem(entry.name, mode); !problem.isEmpty()) {
            result.error = problem;
            return result;
        }
        // Either sign is enough, as an archive without Unix modes marks a folder only by the
        // trailing slash.
        entry.folder = entry.name.endsWith(QLatin1Char('/')) || (mode & S_IFMT) == S_IFDIR;
        if (const quint32 permissions = mode & KeptPermissions; permissions != 0)
            entry.permissions = permissions;
        if (!entry.folder) {
            zip_stat_t stat;
            if (zip_stat_index(archive, entry.index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
                result.error = QStringLiteral("entry %1 declares no size").arg(entry.name);
                return result;
            }
            // Checked before the sum, which must not overflow.
            if (stat.size > zip_uint64_t(limits.maxEntryBytes)) {
                result.error = QStringLiteral("%1 is larger than %2 bytes").arg(entry.name).arg(limits.maxEntryBytes);
                return result;
            }
            entry.declaredSize = qint64(stat.size);
            declaredTotal += entry.declaredSize;
            // A sum equal to the cap passes: with the defaults four entries of 64 MiB just fit,
            // and a fifth makes 320 MiB and is refused.
            if (declaredTotal > limits.maxTotalBytes) {
                result.error = QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxTotalBytes);
                return result;
            }
        }
        // Also guarantees that steps.first() in the writing loop has an element.
        if (pathSteps(entry.name).isEmpty())
            continue; // "./" and the like: nothing to make
        entries << entry;
    }

    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("cannot make ") + folder;
        return result;
    }
    // Lies inside the target so that the final renames stay on one file system. Its destructor
    // removes whatever is left in it, on failure too.
    QTemporaryDir scratch(folder + QStringLiteral("/.extract-XXXXXX"));
    if (!scratch.isValid()) {
        result.error = QStringLiteral("cannot make a temporary folder in ") + folder;
        return result;
    }
    const QString root = scratch.path();

    // Each first step once: "bin/a", "bin/b" and "readme" give "bin" and "readme". An existing
    // "bin" is replaced as a whole, so files in it that the archive lacks disappear.
    QStringList topLevel;
    qint64 totalLeft = limits.maxTotalBytes;
    for (const Entry &entry : std::as_const(entries)) {
        const QStringList steps = pathSteps(entry.name);
        const QString relative = steps.join(QLatin1Char('/'));
        if (!topLevel.contains(steps.first()))
            topLevel << steps.first();
        QString problem;
        if (entry.folder) {
            problem = makeFolders(root, relative);
        } else {
            // The parents are made from the path itself, because an archive need not list its
            // folders or list them first.
            problem = makeFolders(root, steps.mid(0, steps.size() - 1).join(QLatin1Char('/')));
            if (problem.isEmpty())
                problem = writeEntry(archive, entry, root + QLatin1Char('/') + relative, limits, &totalLeft);
        }
        if (!problem.isEmpty()) {
            result.error = problem;
            return result;
        }
    }

    for (const QString &name : std::as_const(topLevel)) {
        if (const QString problem = replaceInFolder(root + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
            !problem.isEmpty()) {
            result.error = problem;
            return result;
        }
    }
    result.ok = true;
    return result;
}

} // namespace qv
