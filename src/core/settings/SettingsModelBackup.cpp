// Whole-device backup and restore from the settings screen's Device Menu.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"
#include "settings/ChannelDiff.h"
#include "settings/DeviceBackup.h"
#include "settings/SettingsPrompts.h"
#include "settings/SettingsTexts.h"
#include "settings/SnapshotStore.h"
#include "platform/UserFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace qv {

QString SettingsModel::suggestedBackupFolder() const
{
    return DeviceBackup::datedFolder(m_model.id, QDateTime::currentDateTime());
}

QCoro::Task<bool> SettingsModel::backUpDevice(QString variant)
{
    QPointer<SettingsModel> self(this);
    if (m_busy || !m_prompts)
        co_return false;
    const std::optional<QString> folder =
        co_await m_prompts->chooseFolder(SettingsPrompts::FolderUse::NewBackup, suggestedBackupFolder());
    if (!self || !folder || folder->isEmpty() || m_busy)
        co_return false;

    setBusy(true);
    DeviceBackup backup(m_model, m_portName);
    backup.setVariant(variant);
    connect(&backup, &DeviceBackup::progress, this, &SettingsModel::progress);
    const BackupResult result = co_await backup.backup(*folder);
    if (!self)
        co_return false;
    // The message names the backup's folder, or why there is none.
    pathUpdate(result.message, !result.ok());
    setBusy(false);
    co_return result.ok();
}

QCoro::Task<QList<ChannelChanges>> SettingsModel::restoreChanges(BackupContents contents, QList<ChannelRead> *reads)
{
    QPointer<SettingsModel> self(this);
    QList<ChannelChanges> changes;
    const QStringList channels = contents.manifest.channels;
    setBusy(true);
    Q_EMIT progress(0, int(channels.size()));
    for (int i = 0; i < channels.size(); ++i) {
        ChannelChanges channel{channels.at(i), false, {}};
        const ChannelConfig target = ChannelConfig::fromBackup(m_model, contents, i);
        if (channels.at(i) == channelText() && !readFailed()) {
            channel.differences = channelDifferences(shownConfig(), target);
            if (const std::optional<ChannelRead> shown = shownRead())
                reads->append(*shown);
        } else if (m_portLost || m_disconnected) {
            channel.unread = true;
        } else {
            // A reader of its own, so the screen keeps what it shows.
            ChannelReader reader(m_model, m_portName);
            const ChannelReadResult read = co_await reader.changeChannel(channels.at(i));
            if (!self)
                co_return changes;
            channel.unread = !read.ok();
            if (read.ok()) {
                channel.differences = channelDifferences(
                    ChannelConfig::fromRead(m_model, channels.at(i), reader.keyTexts(), reader.params(), reader.layout()), target);
                if (const std::optional<ChannelRead> whole = reader.lastRead())
                    reads->append(*whole);
            }
        }
        changes.append(channel);
        Q_EMIT progress(i + 1, int(channels.size()));
    }
    setBusy(false);
    co_return changes;
}

QCoro::Task<bool> SettingsModel::restoreDevice(QString variant)
{
    QPointer<SettingsModel> self(this);
    if (m_busy || !m_prompts)
        co_return false;
    const QString start = QFileInfo(suggestedBackupFolder()).absolutePath();
    const std::optional<QString> folder = co_await m_prompts->chooseFolder(SettingsPrompts::FolderUse::ExistingBackup, start);
    if (!self || !folder || folder->isEmpty() || m_busy)
        co_return false;

    const QString question = SettingsTexts::text(QStringLiteral("backup.confirmRestore"), QDir::toNativeSeparators(*folder));
    co_return co_await restoreFolder(*folder, variant, question);
}

QCoro::Task<bool> SettingsModel::restoreSnapshot(QString variant)
{
    QPointer<SettingsModel> self(this);
    if (m_busy || !m_prompts)
        co_return false;
    const QList<SnapshotStore::Snapshot> snapshots = SnapshotStore::list(currentFolderPath(), m_model.id);
    const std::optional<QString> folder = co_await m_prompts->chooseSnapshot(snapshots);
    if (!self || !folder || folder->isEmpty() || m_busy)
        co_return false;
    const std::optional<SnapshotStore::Snapshot> snapshot = SnapshotStore::snapshotAt(*folder);
    const QString channels = snapshot ? snapshot->channels.join(QStringLiteral(", ")) : QString();
    const QString question = SettingsTexts::text(QStringLiteral("history.confirmRestore"), channels);
    co_return co_await restoreFolder(*folder, variant, question);
}

QCoro::Task<void> SettingsModel::keepSnapshot(SnapshotStore::Action action, bool mayRead)
{
    if (!m_snapshots || m_readFailed)
        co_return;
    // Only a complete read counts: while one is still coming in, the texts of the channel shown
    // before may stand in for slots it has not reached yet.
    std::optional<BackupContents> contents;
    if (shownRead())
        contents = DeviceBackup::shownChannel(*this);
    if (!contents && mayRead) {
        // Read it afresh (after the running read, on the port's queue), as a backup would.
        QPointer<SettingsModel> self(this);
        DeviceBackup reader(m_model, m_portName);
        QString unread;
        const QStringList channels{channelText()};
        contents = co_await reader.readChannels(channels, &unread);
        if (!self)
            co_return;
    }
    if (contents)
        SnapshotStore::take(currentFolderPath(), *contents, action);
}

QCoro::Task<bool> SettingsModel::restoreFolder(QString folder, QString variant, QString question)
{
    QPointer<SettingsModel> self(this);
    // A folder that is no backup of this model is refused before anything is asked or written.
    QString refusal;
    const std::optional<BackupContents> contents = DeviceBackup::inspect(folder, m_model, &refusal, variant);
    if (!contents) {
        failureUpdate(refusal);
        co_return false;
    }
    // The question's reads are the restore's too: each channel is read once, for the question, the
    // snapshot and the writes of its differences alike.
    QList<ChannelRead> reads;
    const QList<ChannelChanges> changes = co_await restoreChanges(*contents, &reads);
    if (!self)
        co_return false;
    const bool confirmed = co_await m_prompts->confirmChanges(question, changes);
    if (!self || !confirmed || m_busy)
        co_return false;

    setBusy(true);
    DeviceBackup backup(m_model, m_portName);
    backup.setVariant(variant);
    backup.setReads(reads);
    connect(&backup, &DeviceBackup::progress, this, &SettingsModel::progress);
    const RestoreResult result = co_await backup.restore(folder);
    if (!self)
        co_return false;
    // Another model on the port: its dump is no channel of this screen, so nothing is read.
    if (result.deviceCheck == DeviceCheck::Outcome::OtherModel) {
        m_deviceChanged = true;
        m_otherModel = result.answeredModel;
        clearHistory(); // the steps were another device's
        failureUpdate(result.summary());
        setBusy(false);
        co_return false;
    }
    // The device now holds other settings than the screen shows: read the shown channel again,
    // with the overlay kept up until the result is named (a plain channel read lifts it at its
    // first key line).
    co_await readBackShownChannel();
    if (!self)
        co_return false;
    if (result.ok())
        textUpdate(result.summary());
    else
        failureUpdate(result.summary());
    setBusy(false);
    co_return result.ok();
}

} // namespace qv
