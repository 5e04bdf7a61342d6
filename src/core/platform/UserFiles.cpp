/*
 * Reads and writes the user's files and lists folders. Reading reports trouble by throwing
 * FileReadError, while writing returns a FileWrite whose cause() turns the error number into
 * translated text.
 */
#include "platform/UserFiles.h"

#include "platform/BuildSettings.h"
#include "i18n/Translations.h"
#include "platform/WholeFileWrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

// A slash would reach into another folder, and a null character would end the path early in system
// calls.
bool isSingleEntryName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString currentFolderPath()
{
    return BuildSettings::documentsDir() + QStringLiteral("/qvsettingtool");
}

QString readFileText(const QString &path)
{
    // A file that does not exist reads as empty text, not as an error, so a caller cannot tell it
    // from an empty file.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    auto refuse = [&path](const QString &why) {
        return FileReadError(QStringLiteral("cannot read %1: %2").arg(path, why).toStdString());
    };
    // Non-blocking, so a FIFO cannot hold the open; the type is checked on what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw refuse(QString::fromLocal8Bit(std::strerror(errno)));
    // Set up once the descriptor is valid, so that each throw below closes it.
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw refuse(QStringLiteral("not a regular file"));
    // A file of exactly MaxUserFileBytes is still accepted.
    if (status.st_size > MaxUserFileBytes)
        throw refuse(QStringLiteral("larger than %1 bytes").arg(MaxUserFileBytes));
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        // A read may return less than the buffer holds; only 0 means the end. One interrupted by a
        // signal is repeated.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw refuse(QString::fromLocal8Bit(std::strerror(errno)));
        if (got == 0)
            break;
        bytes.append(buffer, got);
        // The file may grow while it is read.
        if (bytes.size() > MaxUserFileBytes)
            throw refuse(QStringLiteral("larger than %1 bytes").arg(MaxUserFileBytes));
    }
    return QString::fromUtf8(bytes);
}

QCoro::Task<QString> getCurrentFolder()
{
    co_return currentFolderPath();
}

// A FileReadError thrown inside is kept in the task and reaches the caller at its co_await.
QCoro::Task<QString> ReadFile(QString path)
{
    co_return readFileText(path);
}

QString FileWrite::cause() const
{
    // `error` is an errno value, with 0 for success. Full disk and missing permission have their
    // own messages; other values show the system's text.
    switch (error) {
    case 0:
        return {};
    case ENOSPC:
    case EDQUOT:
        return Translations::text(QStringLiteral("main2.fileNoSpace"));
    case EACCES:
    case EPERM:
    case EROFS:
        return Translations::text(QStringLiteral("main2.fileNoPermission"));
    default:
        return Translations::text(QStringLiteral("main2.fileWriteFailed"), QString::fromLocal8Bit(std::strerror(error)));
    }
}

FileWrite writeFileWhole(const QString &path, const QByteArray &bytes)
{
    return FileWrite{replaceFileWhole(QFile::encodeName(path), bytes)};
}

QStringList entryNames(const QString &folder)
{
    QStringList names;
    // Hidden brings in dot files, and System brings in broken links and special files such as
    // FIFOs. The order is not sorted.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // Keeps what follows the last slash: "/a/b.txt" gives "b.txt".
        names.append(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    }
    return names;
}

} // namespace qv
