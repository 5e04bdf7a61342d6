#pragma once

#include "settings/ChannelDiff.h"
#include "settings/SnapshotStore.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace qv {

// The questions a settings workflow asks its user. A screen answers them with its dialogs,
// the command-line tool with its options.
class SettingsPrompts
{
public:
    virtual ~SettingsPrompts() = default;

    // A yes/no question (All Key Clear, deleting a preset). Anything but true means no.
    virtual QCoro::Task<bool> confirm(QString message) = 0;

    // Asks for a preset file name. Nothing when the dialog was dismissed; "" counts as Cancel,
    // as the name dialog answers Cancel with the empty text.
    virtual QCoro::Task<std::optional<QString>> askName(QString prompt) = 0;

    // Before a preset load or a restore: `message` asks whether to go on, above what would change
    // (`changes`: one entry per channel; a channel without differences changes nothing). True
    // loads; anything else means no.
    virtual QCoro::Task<bool> confirmChanges(QString message, QList<ChannelChanges> changes) = 0;

    // Asks for a whole-device backup's folder: for NewBackup a folder to create, offered as
    // `suggested` (a dated name in the default place); for ExistingBackup one to restore from,
    // starting in `suggested`. Nothing when dismissed.
    enum class FolderUse { NewBackup, ExistingBackup };
    virtual QCoro::Task<std::optional<QString>> chooseFolder(FolderUse use, QString suggested) = 0;

    // History: picks one of `snapshots` (newest first) to restore; answers its folder. Nothing
    // when dismissed, and from prompts that offer no choice.
    virtual QCoro::Task<std::optional<QString>> chooseSnapshot(QList<SnapshotStore::Snapshot> snapshots)
    {
        Q_UNUSED(snapshots);
        co_return std::nullopt;
    }
};

} // namespace qv
