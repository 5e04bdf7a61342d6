/*
 * Finds the whole-device backups on disk and moves those lying among the presets to their own
 * folder. A folder counts as a backup when its manifest can be read and parsed, and both the lists
 * and the move rest on that one test. Nothing is cached, so each call looks at the disk again.
 */
#include "settings/BackupStore.h"

#include "platform/UserFiles.h"
#include "settings/BackupManifest.h"
#include "settings/PresetStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace qv::BackupStore {

namespace {

// A missing, unreadable or malformed manifest gives the same empty result, so one damaged folder
// drops out of a list instead of ending it.
std::optional<BackupManifest> manifestIn(const QString &folder)
{
    const QString path = folder + QLatin1Char('/') + BackupManifest::FileName;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        return BackupManifest::fromJson(readFileText(path).toUtf8());
    } catch (const FileReadError &) {
        return std::nullopt;
    }
}

// Sub-folders of `folder`, hidden ones (a backup being written) left out.
QStringList subFolders(const QString &folder)
{
    // Links are left out as well, so a link to a folder elsewhere is neither listed nor moved.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
}

} // namespace

QString folderFor(const QString &userFolder, const QString &modelId)
{
    return userFolder + QStringLiteral("/backup/") + modelId;
}

namespace {

// An empty `modelId` accepts the backups of every model; otherwise the manifest has to name that
// model, wherever the folder lies.
QList<Entry> backupsIn(const QString &root, const QString &modelId)
{
    QList<Entry> entries;
    for (const QString &name : subFolders(root)) {
        const QString folder = root + QLatin1Char('/') + name;
        const std::optional<BackupManifest> manifest = manifestIn(folder);
        if (!manifest || (!modelId.isEmpty() && manifest->modelId != modelId))
            continue;
        entries.append(Entry{folder, manifest->date, int(manifest->channels.size())});
    }
    // Manifest dates hold whole seconds, so two can be equal; the path then decides, which keeps
    // the order the same from call to call.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.date != b.date ? a.date > b.date : a.folder > b.folder;
    });
    return entries;
}

} // namespace

QList<Entry> list(const QString &userFolder, const QString &modelId)
{
    return backupsIn(folderFor(userFolder, modelId), modelId);
}

QList<Entry> entriesIn(const QString &folder)
{
    return backupsIn(folder, QString());
}

QStringList moveOutOfPresets(const QString &userFolder, const QString &modelId)
{
    QStringList moved;
    const QString presets = PresetStore::folderFor(userFolder, modelId);
    const QString backups = folderFor(userFolder, modelId);
    // The names are collected before the first move, so the renames do not disturb the loop.
    for (const QString &name : subFolders(presets)) {
        const QString from = presets + QLatin1Char('/') + name;
        if (!manifestIn(from))
            continue;
        // Reached only once a backup is found, so no empty backup folder is made for nothing. If
        // it cannot be made, no later move could succeed either, so the loop ends.
        if (!QDir().mkpath(backups))
            break;
        QString target = backups + QLatin1Char('/') + name;
        // With "x" and "x-2" taken, the folder becomes "x-3". The returned list still holds the
        // old name, "x".
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = backups + QLatin1Char('/') + name + QStringLiteral("-%1").arg(n);
        // A rename within the user folder; a folder that cannot move stays where it was.
        if (QDir().rename(from, target))
            moved.append(name);
    }
    return moved;
}

} // namespace qv::BackupStore
