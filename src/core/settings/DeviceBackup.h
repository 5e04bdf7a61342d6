#pragma once

#include "catalog/ModelDescription.h"
#include "device/ChannelReader.h"
#include "device/DeviceCheck.h"
#include "settings/BackupManifest.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qv {

class PresetFile;
class SettingsModel;

// How a backup ended. `message` is one line for the user, from the string catalogue.
struct BackupResult
{
    enum class Status {
        Saved,
        Refused,     // the target folder is taken; nothing was read
        ReadFailed,  // a channel could not be read completely; nothing was written
        WriteFailed, // the files could not be written; nothing was left behind
        OtherDevice, // another model answered on the port; nothing was read
        Stopped,     // the backup object went away
    };
    Status status = Status::Stopped;
    QString folder; // where the backup now lives (when Saved)
    QString message;
    QString answeredModel; // for OtherDevice: the model the device gave
    bool ok() const { return status == Status::Saved; }
};

// A backup folder that passed every check, ready to be written back.
struct BackupContents
{
    BackupManifest manifest;
    QStringList presetTexts; // parallel to manifest.channels
};

// How a restore ended. A refused folder wrote nothing; otherwise every channel of the backup
// is either in `restored` or in `notRestored`, each in the model's channel order.
struct RestoreResult
{
    QString refusal; // one line; empty when the folder and the device were accepted
    // The check before the first write: anything but Confirmed refused the restore (refusal says
    // why) and nothing was written.
    DeviceCheck::Outcome deviceCheck = DeviceCheck::Outcome::Confirmed;
    QString answeredModel; // the model the device gave, when it was another one
    QStringList restored;
    QStringList notRestored;
    QStringList problems; // per channel not restored: "channel B: <what went wrong>"
    bool deviceGone = false; // the port went away: the channels from there on were not tried
    bool ok() const { return refusal.isEmpty() && notRestored.isEmpty(); }
    // One line (or a few) for the message line.
    QString summary() const;
    // One line for standard error: what was and was not restored, and a device gone; the
    // problems of each channel are left to `problems`.
    QString headline() const;
};

// Whole-device backup and restore: every channel of the device as one preset file each, plus a
// manifest, in a folder of its own.
//
// A backup reads each channel afresh and writes nothing until all were read completely; then it
// writes the files into a hidden temporary folder beside the target and renames that into place,
// so a failed or stopped backup leaves no folder behind, and never half of one. A restore checks
// the whole folder before the first write (manifest, model, every preset file), then loads each
// channel through the settings model as a preset load does.
//
// progress(done, total) counts channels. The object may be destroyed while a run is going on:
// the run then stops at its next step (a backup leaves nothing behind).
class DeviceBackup : public QObject
{
    Q_OBJECT
public:
    DeviceBackup(const ModelDescription &model, QString portName, QObject *parent = nullptr);
    ~DeviceBackup() override;

    // The build variant ("std", "lh", ...): recorded in a backup's manifest, and checked against
    // the manifest before a restore. The caller knows it from the identification.
    void setVariant(const QString &variant) { m_variant = variant; }

    // A fresh folder name for a backup taken now: "backup-2026-12-15-214437".
    static QString datedName(const QDateTime &when);
    // The default place of a backup taken now: a dated folder in the model's backup folder
    // ("<user folder>/backup/qv-kiro/backup-2026-12-15-214437"), apart from its presets.
    static QString datedFolder(const QString &modelId, const QDateTime &when);

    // `folder` must not exist yet, or be an empty folder.
    QCoro::Task<BackupResult> backup(QString folder);

    // Checks a backup folder against this model, before anything is written: the manifest, the
    // build variant (`deviceVariant`, when known, must be the backup's), and every line of every
    // channel file, each key label one of the backup layout's keys. On refusal `refusal` holds
    // the one-line reason.
    static std::optional<BackupContents> inspect(const QString &folder, const ModelDescription &model, QString *refusal,
                                                 const QString &deviceVariant = QString());

    // Before its first write a restore reads the channels it is about to write and keeps them
    // as a snapshot (SnapshotStore); on by default.
    void setSnapshots(bool on) { m_snapshots = on; }
    // Complete reads of channels made just before (the question of what a restore would change):
    // the restore takes them for its snapshot and its comparison instead of reading those
    // channels again. Without them, each channel is read once, for both.
    void setReads(const QList<ChannelRead> &reads) { m_reads = reads; }
    QCoro::Task<RestoreResult> restore(QString folder);

    // The shown channel of `settings` as backup contents of one channel (its preset text, and the
    // device-wide values its read reported); nothing when the read left a slot out.
    static std::optional<BackupContents> shownChannel(const SettingsModel &settings, const QString &variant = QString());
    // Reads each of `channels` afresh, each with a settings model of its own, as a backup does
    // (progress unsaid); nothing when one was not read whole (`failed` names it).
    QCoro::Task<std::optional<BackupContents>> readChannels(QStringList channels, QString *failed)
    {
        return readChannels(std::move(channels), false, nullptr, failed);
    }
    // The device-wide cells a backup keeps in its manifest as "deviceValues".
    static QStringList deviceValueKeys(const ModelDescription &model);

Q_SIGNALS:
    void progress(int done, int total);

private:
    // `reads`, when given, holds reads made before, taken in place of reading those channels, and
    // gets the complete reads made here.
    QCoro::Task<std::optional<BackupContents>> readChannels(QStringList channels, bool reportProgress,
                                                            QMap<QString, ChannelRead> *reads, QString *failed);
    QCoro::Task<bool> restoreDeviceValues(class SettingsModel &settings, BackupManifest manifest);
    QCoro::Task<bool> restoreSharedCells(class SettingsModel &settings, QMap<QString, int> values);

    const ModelDescription &m_model;
    QString m_portName;
    QString m_variant;
    bool m_snapshots = true;
    QList<ChannelRead> m_reads;
};

} // namespace qv
