/*
 * Puts each question to the user in a dialog and hands the answer back as a coroutine's result, so
 * the caller waits while the event loop goes on. A question without an answer comes back as false
 * or nullopt, the same as a refusal. The context widget can be destroyed while a dialog is open,
 * so what follows a wait uses locals and tests tracked pointers before it goes on.
 */
#include "device/ScreenPrompts.h"

#include "common/DialogUtils.h"
#include "common/DialogUtilsGeneral.h"
#include "device/BackupPicker.h"
#include "device/ChangesDialog.h"
#include "device/HistoryPicker.h"
#include "i18n/Translations.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace qv {

QCoro::Task<bool> ScreenPrompts::confirm(QString message)
{
    if (!m_context)
        co_return false;
    const std::optional<bool> answer = co_await DialogUtilsGeneral::showEditingDialog(m_context, message);
    co_return answer.value_or(false);
}

QCoro::Task<bool> ScreenPrompts::confirmChanges(QString message, QList<ChannelChanges> changes)
{
    if (!m_context)
        co_return false;
    const QVariant answer = co_await (new ChangesDialog(m_context, message, changes))->run();
    // An invalid QVariant means no answer was given and counts as a refusal.
    co_return answer.isValid() && answer.toBool();
}

QCoro::Task<std::optional<QString>> ScreenPrompts::askName(QString prompt)
{
    if (!m_context)
        co_return std::nullopt;
    co_return co_await DialogUtils::showEditingDialog(m_context, prompt, QString());
}

QCoro::Task<std::optional<QString>> ScreenPrompts::chooseFolder(FolderUse use, QString suggested)
{
    if (!m_context)
        co_return std::nullopt;
    const bool create = use == FolderUse::NewBackup;
    // A restore first offers the backups kept in `suggested`, with their dates and channels.
    if (!create) {
        const QList<BackupStore::Entry> backups = BackupStore::entriesIn(suggested);
        if (!backups.isEmpty()) {
            // A local copy, because this object may be gone after the wait along with the widget;
            // the copy can be tested without touching a member.
            QPointer<QWidget> context = m_context;
            const QVariant picked = co_await (new BackupPicker(m_context, backups))->run();
            if (!context || !picked.isValid() || picked.toString().isEmpty())
                co_return std::nullopt;
            // Any other value is the chosen folder itself. OtherFolder goes on to the folder
            // dialog below, as does a place without backups.
            if (picked.toString() != BackupPicker::OtherFolder)
                co_return picked.toString();
        }
    }
    // A child of the window and deleted with it, so the pointer has to be tested again after the
    // wait.
    QPointer<QFileDialog> dialog = new QFileDialog(m_context->window());
    dialog->setWindowTitle(Translations::text(create ? QStringLiteral("backup.chooseNew") : QStringLiteral("backup.chooseExisting")));
    // Qt's own dialog: a platform dialog may run an event loop of its own.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    if (create) {
        // A new folder's name in a parent the user may change, offered in the default place.
        const QFileInfo offered(suggested);
        // Creates the parent and not the new folder: for "/a/b/new" it makes "/a/b", opens there
        // and offers "new" as the name.
        QDir().mkpath(offered.absolutePath());
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDirectory(offered.absolutePath());
        dialog->selectFile(offered.fileName());
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setDirectory(suggested);
    }
    dialog->open();
    // finished comes for accepting and cancelling alike and carries which it was, so one wait
    // covers both.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    // Ahead of the return below, so a cancelled dialog is deleted too.
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

QCoro::Task<std::optional<QString>> ScreenPrompts::chooseSnapshot(QList<SnapshotStore::Snapshot> snapshots)
{
    if (!m_context)
        co_return std::nullopt;
    QPointer<QWidget> context = m_context;
    const QVariant picked = co_await (new HistoryPicker(m_context, snapshots))->run();
    // The type is tested because toString() converts other types: a bool would come out as the
    // text "true" and pass for a snapshot.
    if (!context || !picked.isValid() || picked.typeId() != QMetaType::QString || picked.toString().isEmpty())
        co_return std::nullopt;
    co_return picked.toString();
}

} // namespace qv
