#pragma once

#include "common/AlertDialog.h"
#include "settings/BackupStore.h"

class QListWidget;
class QPushButton;

namespace qv {

// Restore device's choice of a backup: the model's backups, newest first, each with its date and
// channel count; "Other folder…" opens the folder dialog instead. Answers the chosen folder (a
// QString), OtherFolder, or nothing.
class BackupPicker : public AlertDialog
{
    Q_OBJECT
public:
    static inline const QString OtherFolder = QStringLiteral("<other>");

    BackupPicker(QWidget *context, const QList<BackupStore::Entry> &backups);

    QListWidget *list() const { return m_list; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *otherButton() const { return m_other; }

    // "2026-12-18 04:00 · 2 channels", in the current language.
    static QString describe(const BackupStore::Entry &entry);

protected:
    QWidget *initialFocus() const override;

private:
    QList<BackupStore::Entry> m_backups;
    QListWidget *m_list;
    QPushButton *m_restore;
    QPushButton *m_other;
};

} // namespace qv
