/*
 * Keeps and finds copies of device channels as dated folders under each model's history. A take
 * writes its files to a hidden staging folder, renames that to its final ID and then prunes older
 * snapshots. Reading goes the other way: snapshotAt turns one folder back into a Snapshot or
 * rejects it, and listing, lookup and pruning all rest on it. Nothing is cached between calls, so
 * the folders on disk are the index.
 */
#include "settings/SnapshotStore.h"

#include "settings/DeviceBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace qv::SnapshotStore {

namespace {

struct ActionWord
{
    Action action;
    const char *name;
};
// One table serves both directions. The words are stored in snapshot.json, so changing one makes
// snapshotAt reject folders written with the old word, and a new Action needs a row here to be
// read back.
constexpr ActionWord ActionWords[] = {
    {Action::PresetLoad, "presetLoad"},
    {Action::Restore, "restore"},
    {Action::AllKeyClear, "allKeyClear"},
    {Action::FirmwareUpdate, "firmwareUpdate"},
};

QByteArray snapshotJson(Action action, const QDateTime &when, const QStringList &channels)
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), Format);
    object.insert(QStringLiteral("action"), actionName(action));
    // ISODate carries whole seconds, so the milliseconds survive only in the folder's ID.
    object.insert(QStringLiteral("date"), when.toUTC().toString(Qt::ISODate));
    object.insert(QStringLiteral("channels"), QJsonArray::fromStringList(channels));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Newest first; within one millisecond the later "-N" first.
bool newerFirst(const Snapshot &a, const Snapshot &b)
{
    if (a.date != b.date)
        return a.date > b.date;
    // Length goes before text because as plain text "-9" would rank above "-10".
    if (a.id.size() != b.id.size())
        return a.id.size() > b.id.size();
    return a.id > b.id;
}

QString historyRoot(const QString &userFolder)
{
    return userFolder + QStringLiteral("/history");
}

} // namespace

QString actionName(Action action)
{
    for (const ActionWord &word : ActionWords) {
        if (word.action == action)
            return QString::fromLatin1(word.name);
    }
    return {};
}

std::optional<Action> actionFromName(const QString &name)
{
    for (const ActionWord &word : ActionWords) {
        if (name == QLatin1String(word.name))
            return word.action;
    }
    return std::nullopt;
}

QString actionTextKey(Action action)
{
    return QStringLiteral("history.") + actionName(action);
}

QString folderFor(const QString &userFolder, const QString &modelId)
{
    return historyRoot(userFolder) + QLatin1Char('/') + modelId;
}

// UTC keeps IDs independent of the time zone, and the fixed-width fields make them sort as text in
// order of time.
QString idFor(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

bool isSnapshotId(const QString &id)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{8}-\\d{6}-\\d{3}(-[1-9]\\d{0,5})?$"));
    return shape.match(id).hasMatch();
}

Taken take(const QString &userFolder, const BackupContents &contents, Action action, const QDateTime &when)
{
    Taken taken;
    const QString modelFolder = folderFor(userFolder, contents.manifest.modelId);
    // Cleared first so an error left by an earlier call isn't reported; EIO stands in when the
    // failure set no errno.
    errno = 0;
    if (!QDir().mkpath(modelFolder)) {
        taken.written = FileWrite{errno != 0 ? errno : EIO};
        return taken;
    }
    errno = 0;
    // Staging inside the model folder lets the finished folder be moved into place by a plain
    // rename. Until auto-removal is turned off below, an early return deletes this folder with
    // whatever was written.
    QTemporaryDir staging(modelFolder + QStringLiteral("/.snapshot-XXXXXX"));
    if (!staging.isValid()) {
        taken.written = FileWrite{errno != 0 ? errno : EIO};
        return taken;
    }
    BackupManifest manifest = contents.manifest;
    manifest.date = when.toUTC();
    QList<QPair<QString, QByteArray>> files;
    for (int index = 0; index < manifest.channels.size() && index < contents.presetTexts.size(); ++index)
        files.append({BackupManifest::channelFileName(manifest.channels.at(index)), contents.presetTexts.at(index).toUtf8()});
    files.append({BackupManifest::FileName, manifest.toJson()});
    files.append({FileName, snapshotJson(action, when, manifest.channels)});
    for (const auto &[name, bytes] : std::as_const(files)) {
        taken.written = writeFileWhole(staging.filePath(name), bytes);
        // One failed file ends the take, so no partial set reaches the rename.
        if (!taken.written)
            return taken;
    }

    const QString base = idFor(when);
    QString id = base;
    // Numbering starts at 2: with the base name and "-2" present, the new folder gets "-3".
    for (int number = 2; QFileInfo::exists(modelFolder + QLatin1Char('/') + id); ++number)
        id = base + QLatin1Char('-') + QString::number(number);
    const QString target = modelFolder + QLatin1Char('/') + id;
    if (::rename(QFile::encodeName(staging.path()).constData(), QFile::encodeName(target).constData()) != 0) {
        taken.written = FileWrite{errno};
        return taken;
    }
    // Done only after the rename, since a failed one must still clean up the staging folder.
    staging.setAutoRemove(false);
    // The staging folder was private to this user; a snapshot is an ordinary folder.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    taken.snapshot = Snapshot{id, manifest.modelId, target, action, when.toUTC(), manifest.channels};
    // The result is ignored, so an old folder that can't be deleted doesn't fail a finished take.
    prune(userFolder, manifest.modelId);
    return taken;
}

Taken takeFromBackup(const QString &userFolder, const QString &backupFolder, const ModelDescription &model, Action action)
{
    QString refusal;
    const std::optional<BackupContents> contents = DeviceBackup::inspect(backupFolder, model, &refusal);
    if (!contents)
        return Taken{std::nullopt, FileWrite{EIO}};
    return take(userFolder, *contents, action);
}

std::optional<Snapshot> snapshotAt(const QString &folder)
{
    const QFileInfo info(folder);
    const QString path = folder + QLatin1Char('/') + FileName;
    // The name is checked before any file is read, which also turns away staging folders.
    if (!isSnapshotId(info.fileName()) || !QFileInfo(path).isFile())
        return std::nullopt;
    QString text;
    try {
        text = readFileText(path);
    } catch (const FileReadError &) {
        return std::nullopt;
    }
    // Text that isn't JSON gives an empty object here, whose format reads as 0 and fails the check
    // below.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const std::optional<Action> action = actionFromName(object.value(QLatin1String("action")).toString());
    const QDateTime date = QDateTime::fromString(object.value(QLatin1String("date")).toString(), Qt::ISODate);
    const QJsonArray channelArray = object.value(QLatin1String("channels")).toArray();
    if (object.value(QLatin1String("format")).toInt() != Format || !action || !date.isValid() || channelArray.isEmpty())
        return std::nullopt;
    Snapshot snapshot;
    snapshot.id = info.fileName();
    // The model comes from the parent folder's name, as it isn't read from snapshot.json, so a
    // folder moved under another model counts as that model's.
    snapshot.modelId = info.dir().dirName();
    snapshot.folder = info.absoluteFilePath();
    snapshot.action = *action;
    snapshot.date = date.toUTC();
    for (const QJsonValue &channel : channelArray) {
        // One entry that isn't text rejects the whole snapshot rather than shortening its channel
        // list.
        if (!channel.isString())
            return std::nullopt;
        snapshot.channels.append(channel.toString());
    }
    return snapshot;
}

QList<Snapshot> list(const QString &userFolder, const QString &modelId)
{
    QList<Snapshot> snapshots;
    const QString root = folderFor(userFolder, modelId);
    // Hidden folders are snapshots still being written.
    for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (std::optional<Snapshot> snapshot = snapshotAt(root + QLatin1Char('/') + name))
            snapshots.append(*snapshot);
    }
    std::sort(snapshots.begin(), snapshots.end(), newerFirst);
    return snapshots;
}

QList<Snapshot> listAll(const QString &userFolder)
{
    QList<Snapshot> snapshots;
    for (const QString &modelId : QDir(historyRoot(userFolder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        snapshots += list(userFolder, modelId);
    std::sort(snapshots.begin(), snapshots.end(), newerFirst);
    return snapshots;
}

std::optional<QString> find(const QString &userFolder, const QString &id)
{
    // Checked before the ID becomes part of a path.
    if (!isSnapshotId(id))
        return std::nullopt;
    const QString root = historyRoot(userFolder);
    for (const QString &modelId : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString folder = root + QLatin1Char('/') + modelId + QLatin1Char('/') + id;
        // The folder must also read as a snapshot; if two models share an ID, the first one listed
        // answers.
        if (snapshotAt(folder))
            return QFileInfo(folder).absoluteFilePath();
    }
    return std::nullopt;
}

// Works on what list can read, so other folders are neither counted nor deleted. The value of keep
// is the first index removed and must not be negative: 52 snapshots with keep 50 lose indexes 50
// and 51, the two oldest.
QStringList prune(const QString &userFolder, const QString &modelId, int keep)
{
    QStringList removed;
    const QList<Snapshot> snapshots = list(userFolder, modelId);
    for (qsizetype index = keep; index < snapshots.size(); ++index) {
        // A folder that can't be fully removed is left out of the result, and the loop goes on to
        // the next.
        if (QDir(snapshots.at(index).folder).removeRecursively())
            removed.append(snapshots.at(index).id);
    }
    return removed;
}

} // namespace qv::SnapshotStore
