/*
 * Saves the channels to a dated folder before a flash and records a successful backup in the
 * snapshot history.
 */
#include "firmware/PreFlashBackup.h"

#include "platform/UserFiles.h"
#include "settings/SnapshotStore.h"

#include <QPointer>

namespace qv {

QString preFlashBackupFolder(const QString &modelId, const QDateTime &when)
{
    return DeviceBackup::datedFolder(modelId, when);
}

QCoro::Task<BackupResult> backUpBeforeFlash(DeviceBackup *backup, const ModelDescription &model)
{
    QPointer<DeviceBackup> guard(backup);
    const BackupResult result = co_await backup->backup(preFlashBackupFolder(model.id, QDateTime::currentDateTime()));
    // The backup object may be deleted during the wait; guard is then null and no snapshot is
    // taken.
    if (guard && result.ok())
        SnapshotStore::takeFromBackup(currentFolderPath(), result.folder, model, SnapshotStore::Action::FirmwareUpdate);
    co_return result;
}

} // namespace qv
