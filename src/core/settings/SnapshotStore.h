#pragma once

#include "platform/UserFiles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

struct BackupContents;
struct ModelDescription;

// The automatic snapshots: what the device held in the channels an operation was about to
// change, kept before a preset load, a restore, All Key Clear or a firmware update.
//
// A snapshot is a backup folder (manifest.json and one preset file per channel, see
// BackupManifest) that holds only those channels, plus "snapshot.json":
//
//   {"format": 1, "action": "presetLoad", "date": "2026-12-18T07:44:52Z", "channels": ["A"]}
//
// It lives in "<user folder>/history/<model id>/<ID>", ID being the UTC time it was taken,
// "20261218-074452-123" ("-2", "-3" … when taken). The newest `Kept` of each model stay.
// DeviceBackup::inspect and ::restore take a snapshot folder as they take a backup.
namespace SnapshotStore {

inline constexpr int Kept = 50;
inline const QString FileName = QStringLiteral("snapshot.json");
inline constexpr int Format = 1;

enum class Action { PresetLoad, Restore, AllKeyClear, FirmwareUpdate };
// "presetLoad", "restore", "allKeyClear", "firmwareUpdate": the file's words.
QString actionName(Action action);
std::optional<Action> actionFromName(const QString &name);
// The catalogue key of the action's text for the user ("history.presetLoad", …).
QString actionTextKey(Action action);

struct Snapshot
{
    QString id;
    QString modelId;
    QString folder; // absolute path
    Action action = Action::PresetLoad;
    QDateTime date; // UTC
    QStringList channels;
};

QString folderFor(const QString &userFolder, const QString &modelId);
// The ID of a snapshot taken at `when` (before a "-2" for a name already taken).
QString idFor(const QDateTime &when);
// Whether `id` has the shape of a snapshot's ID (so it names no other path).
bool isSnapshotId(const QString &id);

struct Taken
{
    std::optional<Snapshot> snapshot;
    FileWrite written; // why nothing was kept, when nothing was
};
// Keeps `contents` (its manifest naming the channels, one preset text each) as a snapshot of
// `action` taken at `when`, then prunes the model's history to the newest `Kept`. The folder
// is written beside its place and renamed into it, so a snapshot is whole or absent.
Taken take(const QString &userFolder, const BackupContents &contents, Action action,
           const QDateTime &when = QDateTime::currentDateTimeUtc());
// The same from a backup folder that passed DeviceBackup::inspect (a firmware update's).
Taken takeFromBackup(const QString &userFolder, const QString &backupFolder, const ModelDescription &model, Action action);

// The model's snapshots, newest first; folders whose snapshot.json does not read are left out.
QList<Snapshot> list(const QString &userFolder, const QString &modelId);
// Every model's snapshots, newest first.
QList<Snapshot> listAll(const QString &userFolder);
// The snapshot `id`, whichever model's folder holds it.
std::optional<QString> find(const QString &userFolder, const QString &id);
std::optional<Snapshot> snapshotAt(const QString &folder);
// Removes all but the newest `keep` snapshots of the model; returns the IDs removed.
QStringList prune(const QString &userFolder, const QString &modelId, int keep = Kept);

} // namespace SnapshotStore
} // namespace qv
