// Pictures of the questions asked before a change that cannot be taken back, and of the message
// line in its forms, and History's list of snapshots, for the user guide and for a look at every text in both languages.
#include "GalleryRun.h"
#include "SampleKiroChanges.h"

#include "common/BaseFrame.h"
#include "common/DialogUtilsGeneral.h"
#include "common/GeneralDialog.h"
#include "common/MessageText.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "catalog/ModelCatalog.h"
#include "device/ScreenPrompts.h"
#include "settings/ChannelDiff.h"
#include "device/HistoryPicker.h"
#include "i18n/Translations.h"
#include "platform/Delay.h"
#include "settings/MessageLine.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace qv::gallery {

namespace {

// A question to photograph. The text is a function and not a string, so that it is translated when
// the picture is taken; a stored string would keep the language in force when the list was built.
struct Question
{
    QString name;
    std::function<QString()> text; // in the current language
};

// Gives the questions in the order they are photographed. The name becomes part of the file name,
// so it must stay unique here: "preset-delete" ends up in dialog-preset-delete-en.png and
// dialog-preset-delete-ja.png, and a repeated name would overwrite the earlier picture.
QList<Question> questions()
{
    return {
        {QStringLiteral("all-key-clear"), [] { return Translations::text(QStringLiteral("main2.confirmAllKeyClear"), QStringLiteral("B")); }},
        {QStringLiteral("preset-overwrite"), [] { return Translations::text(QStringLiteral("main2.confirmOverwrite"), QStringLiteral("Game")); }},
        {QStringLiteral("preset-delete"), [] { return Translations::text(QStringLiteral("dialogDelete")); }},
        {QStringLiteral("macro-overwrite"), [] { return Translations::text(QStringLiteral("macro.confirmOverwrite"), qint64(3)); }},
        {QStringLiteral("stick-default"), [] { return Translations::text(QStringLiteral("stk.confirmDefault")); }},
        {QStringLiteral("record-modify"), [] { return Translations::text(QStringLiteral("pointer.confirmModify"), QStringLiteral("902120;")); }},
    };
}

// Switches the application-wide locale; a code other than "ja" gives English. It must run before a
// text is fetched, since a text already fetched is a plain string and does not follow.
void setLanguage(const char *language)
{
    Translations::instance().setLocale(QLatin1String(language) == QLatin1String("ja") ? AppLocale::ja : AppLocale::en);
}

// Shows one question and finishes when it is answered; the answer itself is dropped. The text is
// taken by value because the coroutine outlives the caller's statement, and a reference to the
// temporary from question.text() would dangle after the first suspension.
QCoro::Task<void> answerWhenClosed(QWidget *context, QString text)
{
    co_await DialogUtilsGeneral::showEditingDialog(context, text);
}

// The same for the question that lists changes. The prompts object is a local of the coroutine, so
// it lives until the answer has come, and text and changes are copies for the same reason as in
// answerWhenClosed.
QCoro::Task<void> askChanges(QWidget *context, QString text, QList<ChannelChanges> changes)
{
    ScreenPrompts prompts(context);
    co_await prompts.confirmChanges(text, changes);
}

// History's list as a Kiro's might read after an evening's work: one snapshot of each kind.
QList<SnapshotStore::Snapshot> sampleSnapshots()
{
    using Action = SnapshotStore::Action;
    // A fixed time, so that the pictures come out alike on each run. The entries below go from
    // newest to oldest as offsets from it: -712 seconds is 11 min 52 s earlier, 09:30:15, which is
    // also the time in that snapshot's id.
    const QDateTime evening(QDate(2026, 12, 18), QTime(9, 42, 7), Qt::UTC);
    return {
        {QStringLiteral("20261218-094207-311"), QStringLiteral("qv-kiro"), QString(), Action::PresetLoad, evening, {QStringLiteral("B")}},
        {QStringLiteral("20261218-093015-020"), QStringLiteral("qv-kiro"), QString(), Action::AllKeyClear, evening.addSecs(-712), {QStringLiteral("A")}},
        {QStringLiteral("20261218-091133-870"), QStringLiteral("qv-kiro"), QString(), Action::Restore, evening.addSecs(-1834), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("20261217-180502-004"), QStringLiteral("qv-kiro"), QString(), Action::FirmwareUpdate, evening.addSecs(-56465), {QStringLiteral("A"), QStringLiteral("B")}},
    };
}

// Runs the picker until it is closed and drops what was picked. The list is a copy held by the
// coroutine, since the picker is still open after the call has returned to renderDialogs.
QCoro::Task<void> pickWhenClosed(QWidget *context, QList<SnapshotStore::Snapshot> snapshots)
{
    co_await (new HistoryPicker(context, snapshots))->run();
}

} // namespace

// Photographs each dialog in the same steps: start the task that asks, wait for the dialog to
// paint, save, click cancel, and only then await the task. Awaiting before the click would never
// end, because nobody else answers. Returns how many pictures could not be saved.
QCoro::Task<int> renderDialogs(ScreenStack *window, const GalleryOptions &options)
{
    int failures = 0;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(28, 24, 28, 28);
    // On the heap: the screen owns it, and deletes it when it closes (before this frame ends).
    auto *line = new MessageLine(body);
    column->addWidget(makeMessageText(15, 3, body, line));
    // The stretch takes up the height left over, so the message line stays at the top of the
    // frame.
    column->addStretch(1);
    // A QPointer, as the window may delete the frame during one of the waits; it is tested before
    // finish() at the end.
    QPointer<BaseFrame> frame = new BaseFrame(QString(), body);
    window->open(frame);
    // Returns to the event loop, so that the frame is laid out and painted before the first dialog
    // opens over it.
    co_await realWaitMs(200);

    for (const char *language : {"en", "ja"}) {
        setLanguage(language);
        co_await realWaitMs(100);
        for (const Question &question : questions()) {
            // A QCoro task starts at the call and runs to its first suspension, so the dialog is
            // already on its way when this line returns.
            QCoro::Task<void> asked = answerWhenClosed(frame, question.text());
            co_await realWaitMs(100);
            if (!save(window, options.outDir, QStringLiteral("dialog-%1-%2").arg(question.name, QLatin1String(language))))
                ++failures;
            GeneralDialog *dialog = window->findChild<GeneralDialog *>();
            if (dialog)
                dialog->cancelButton()->click();
            // Lets the question finish before the next one is asked; otherwise the next findChild
            // could still meet this dialog and click the wrong one.
            co_await std::move(asked);
        }

        // The question before a load: what would change, for a preset and for a restore, and
        // the plain sentence when nothing would.
        struct ChangesQuestion
        {
            QString name;
            QString text;
            QList<ChannelChanges> changes;
        };
        // Built anew for each language, because these texts are finished strings, unlike those of
        // Question. The last entry holds one channel with an empty list of changes, which is the
        // case where nothing would change.
        const QList<ChangesQuestion> changeQuestions{
            {QStringLiteral("changes-preset"), Translations::text(QStringLiteral("diff.confirmPreset"), QStringLiteral("Game")), test::sampleKiroChanges(false)},
            {QStringLiteral("changes-restore"),
             Translations::text(QStringLiteral("backup.confirmRestore"), QStringLiteral("/home/user/Documents/qvsettingtool/backup/qv-kiro/backup-2026-12-18-074512")),
             test::sampleKiroChanges(true)},
            {QStringLiteral("changes-none"), Translations::text(QStringLiteral("diff.confirmPreset"), QStringLiteral("Game")),
             {{QString(), false, {}}}},
        };
        for (const ChangesQuestion &question : changeQuestions) {
            QCoro::Task<void> asked = askChanges(frame, question.text, question.changes);
            co_await realWaitMs(100);
            if (!save(window, options.outDir, QStringLiteral("dialog-%1-%2").arg(question.name, QLatin1String(language))))
                ++failures;
            if (GeneralDialog *dialog = window->findChild<GeneralDialog *>())
                dialog->cancelButton()->click();
            co_await std::move(asked);
        }

        // History's list of snapshots, and the list before the first one.
        for (const bool empty : {false, true}) {
            // The filled list comes first, then the empty one, giving history-en.png and
            // history-empty-en.png.
            const QList<SnapshotStore::Snapshot> snapshots = empty ? QList<SnapshotStore::Snapshot>() : sampleSnapshots();
            QCoro::Task<void> picked = pickWhenClosed(frame, snapshots);
            co_await realWaitMs(100);
            const QString name = empty ? QStringLiteral("history-empty-%1") : QStringLiteral("history-%1");
            if (!save(window, options.outDir, name.arg(QLatin1String(language))))
                ++failures;
            // The picker's cancel button is reached by its object name, and the click is what lets
            // the task awaited below come to its end.
            if (auto *picker = window->findChild<HistoryPicker *>())
                picker->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
            co_await std::move(picked);
        }

        // The message line: success, failure, and a message with a folder that stays.
        line->show(Translations::text(QStringLiteral("main2.presetSaved")));
        // No wait is needed between show and save: save() delivers the pending layout requests
        // itself, and grab() paints the window on the spot.
        if (!save(window, options.outDir, QStringLiteral("message-success-%1").arg(QLatin1String(language))))
            ++failures;
        line->showFailure(Translations::text(QStringLiteral("main2.writeError")));
        if (!save(window, options.outDir, QStringLiteral("message-error-%1").arg(QLatin1String(language))))
            ++failures;
        line->showUntilDismissed(Translations::text(QStringLiteral("backup.saved"), QStringLiteral("/home/user/Documents/qvsettingtool/backup/qv-kiro/2026-12-18-0400")),
                                MessageLine::Tone::Calm);
        if (!save(window, options.outDir, QStringLiteral("message-stays-%1").arg(QLatin1String(language))))
            ++failures;
        // This form stays until it is dismissed, so without this line the English message would
        // still stand behind the dialogs of the Japanese round.
        line->dismiss();
    }
    // The locale is shared by the whole application, so it is put back for the series that runs
    // next.
    setLanguage("en");
    if (frame)
        frame->finish();
    // Gives the closed frame time to leave the window before the caller opens the next screen.
    co_await realWaitMs(200);
    co_return failures;
}

} // namespace qv::gallery
