#pragma once

#include "settings/DeviceBackup.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace qv {

// Where the channels are saved before a firmware update: a dated folder in the model's backup
// folder ("<user folder>/backup/qv-kiro/backup-2026-12-15-214437").
QString preFlashBackupFolder(const QString &modelId, const QDateTime &when);

// The backup before a firmware update, through `backup` (its model and port), into
// preFlashBackupFolder; once saved, the same channels are kept in the history as a
// "firmwareUpdate" snapshot (SnapshotStore), so the way back is listed with the others.
QCoro::Task<BackupResult> backUpBeforeFlash(DeviceBackup *backup, const ModelDescription &model);

} // namespace qv
