#pragma once

#include <QDateTime>
#include <QString>

namespace qv {

// Where the channels are saved before a firmware update: a dated folder in the model's preset
// folder ("<user folder>/preset/qv-kiro/backup-2026-12-15-214437"), so the presets stay at hand.
QString preFlashBackupFolder(const QString &modelId, const QDateTime &when);

} // namespace qv
