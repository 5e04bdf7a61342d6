#include "firmware/PreFlashBackup.h"

#include "platform/UserFiles.h"
#include "settings/DeviceBackup.h"
#include "settings/PresetStore.h"

namespace qv {

QString preFlashBackupFolder(const QString &modelId, const QDateTime &when)
{
    return PresetStore::folderFor(currentFolderPath(), modelId) + QLatin1Char('/') + DeviceBackup::datedName(when);
}

} // namespace qv
