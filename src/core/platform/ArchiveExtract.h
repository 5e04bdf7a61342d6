#pragma once

#include <QString>
#include <QStringList>

namespace qv {

struct ArchiveExtraction
{
    bool ok = false;
    QString error;       // why nothing was put in place; "" when ok
    QStringList entries; // the archive's entry names, as stored
};

// Extracts the ZIP archive at `archivePath` into `folder`, all or nothing. Every entry is checked
// before anything is written: an absolute name, a drive prefix, a backslash, a ".." step, a
// symbolic link or any other special entry refuses the whole archive. The files are written into
// a fresh temporary folder inside `folder` (opened with O_EXCL|O_NOFOLLOW, keeping the stored
// permission bits masked with 0755, so the tools stay executable), and only when every entry came
// out whole do its top-level entries replace those of the same name in `folder`.
//
// `limits` caps what comes out: an entry whose declared size passes the cap for one entry, or
// declared sizes whose sum passes the cap for all, refuse the archive before anything is
// written; and the bytes actually written are counted against both as they come, so an entry
// that inflates past what it declared is stopped there (and nothing is put in place).
struct ExtractLimits
{
    qint64 maxEntryBytes = 64LL * 1024 * 1024;
    qint64 maxTotalBytes = 256LL * 1024 * 1024;
};
ArchiveExtraction extractArchive(const QString &archivePath, const QString &folder, ExtractLimits limits = {});

// The check alone: "" when an entry named `name` with the stored Unix `mode` (0 when the archive
// keeps none) may be extracted, otherwise why not.
QString archiveEntryProblem(const QString &name, quint32 mode);

} // namespace qv
