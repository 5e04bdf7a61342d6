#pragma once

#include "settings/SettingsPrompts.h"

#include <QPointer>
#include <QWidget>

namespace qv {

// Answers the settings model's questions with the tool's dialogs, drawn over `context`'s window.
// A context that is gone answers no.
class ScreenPrompts : public SettingsPrompts
{
public:
    explicit ScreenPrompts(QWidget *context)
        : m_context(context)
    {
    }

    QCoro::Task<bool> confirm(QString message) override;
    // The changes dialog (ChangesDialog): Load or Cancel, Cancel focused.
    QCoro::Task<bool> confirmChanges(QString message, QList<ChannelChanges> changes) override;
    QCoro::Task<std::optional<QString>> askName(QString prompt) override;
    // A folder dialog, window-modal and awaited (no event loop of its own).
    QCoro::Task<std::optional<QString>> chooseFolder(FolderUse use, QString suggested) override;
    // HistoryPicker over the window.
    QCoro::Task<std::optional<QString>> chooseSnapshot(QList<SnapshotStore::Snapshot> snapshots) override;

private:
    QPointer<QWidget> m_context;
};

} // namespace qv
