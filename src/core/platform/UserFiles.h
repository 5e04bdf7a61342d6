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

// How a whole-file write ended: `error` is the errno of the step that failed (0: the file is in
// place). Tests as a bool.
struct FileWrite
{
    int error = 0;

    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    // The cause for the user, one sentence in the current language: no space left, no
    // permission, or the system's own words. "" when ok.
    QString cause() const;
};

// Writes `bytes` as the whole file at `path`, through a temporary file beside it that is renamed
// into place only when every write, the sync and the close succeeded; otherwise the temporary
// file goes and the old file (or none) stays as it was. A symbolic link at `path` is replaced by
// the new file itself: nothing is ever written through it, wherever it points.
FileWrite writeFileWhole(const QString &path, const QByteArray &bytes);

// Synchronous forms for code that is not a coroutine (same results).
QString currentFolderPath();
QString readFileText(const QString &path);

} // namespace qv
