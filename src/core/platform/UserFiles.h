#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace qv {

// A file that exists but could not be read whole; a missing file is not an error.
class FileReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The user folder: the documents folder + "/qvsettingtool" ("/qvsettingtool" alone when the
// platform names no documents folder). It is not created here; each user of a sub-folder
// creates what it needs.
QCoro::Task<QString> getCurrentFolder();

// The largest user file (preset, macro) that is read; real ones hold a few kilobytes.
inline constexpr qint64 MaxUserFileBytes = 1024 * 1024;

// The whole file as UTF-8 text, or "" when nothing exists at `path`.
// Throws FileReadError when the file exists but cannot be read, is no regular file (a folder,
// a FIFO, a device such as /dev/zero behind a link) or is larger than MaxUserFileBytes.
QCoro::Task<QString> ReadFile(QString path);

// Whether `name` names one entry directly inside a folder: not empty, not "." or "..", and
// holding no "/" or NUL, so it cannot lead a file operation out of that folder.
bool isSingleEntryName(const QString &name);

// The names of every entry of `folder` (hidden ones too), in the order the file system lists
// them; the preset and macro lists show them so.
QStringList entryNames(const QString &folder);

// Writes `bytes` as the whole file at `path`, through a temporary file renamed into place, so
// a failed or interrupted write leaves the old file (or none) rather than half a file.
bool writeFileWhole(const QString &path, const QByteArray &bytes);

// Synchronous forms for code that is not a coroutine (same results).
QString currentFolderPath();
QString readFileText(const QString &path);

} // namespace qv
