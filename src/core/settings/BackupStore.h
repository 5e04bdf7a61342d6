#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// Where whole-device backups live: user folder + "/backup/" + model id, one folder per backup,
// apart from the presets so that a backup never shows as one.
namespace BackupStore {

QString folderFor(const QString &userFolder, const QString &modelId);

struct Entry
{
    QString folder;   // absolute path of the backup's folder
    QDateTime date;   // when it was taken (from its manifest)
    int channels = 0; // channels it holds
};

// The backups of `modelId` whose manifest reads and names that model, newest first.
QList<Entry> list(const QString &userFolder, const QString &modelId);
// Every folder in `folder` whose manifest reads, newest first (a restore checks the model).
QList<Entry> entriesIn(const QString &folder);

// Moves every backup folder (a folder holding a backup manifest) found in the model's preset
// folder, where backups were kept before, into its backup folder; a name taken there gets a
// number. Returns the names moved (none once they are all out).
QStringList moveOutOfPresets(const QString &userFolder, const QString &modelId);

} // namespace BackupStore
} // namespace qv
