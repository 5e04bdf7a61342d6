#pragma once

#include "common/AlertDialog.h"
#include "settings/SnapshotStore.h"

class QListWidget;
class QPushButton;

namespace qv {

// History's choice of a snapshot: the model's snapshots, newest first, each with its local time,
// the operation it was kept before and its channels. Answers the chosen snapshot's folder (a
// QString), or nothing. Without snapshots it says how they come about.
class HistoryPicker : public AlertDialog
{
    Q_OBJECT
public:
    HistoryPicker(QWidget *context, const QList<SnapshotStore::Snapshot> &snapshots);

    QListWidget *list() const { return m_list; }
    QPushButton *restoreButton() const { return m_restore; }

    // "2026-12-18 09:00:12 · Before preset load · channels: A", in the current language.
    static QString describe(const SnapshotStore::Snapshot &snapshot);

protected:
    QWidget *initialFocus() const override;

private:
    QList<SnapshotStore::Snapshot> m_snapshots;
    QListWidget *m_list;
    QPushButton *m_restore;
    QPushButton *m_cancel;
};

} // namespace qv
