#include "firmware/PreFlashBackup.h"

#include "settings/DeviceBackup.h"

namespace qv {

QString preFlashBackupFolder(const QString &modelId, const QDateTime &when)
{
    return DeviceBackup::datedFolder(modelId, when);
}

} // namespace qv
