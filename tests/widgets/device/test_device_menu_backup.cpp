// The Device Menu's "Back up device" and "Restore device" on the settings screen, against a
// simulated device. The folder and the confirmation are answered through the settings model's
// prompts, so no real dialog opens.
#include "ScreenGrab.h"
#include "ScriptedPrompts.h"
#include "SettingsScreenWindow.h"
#include "SimPaceDelaySource.h"
#include "SimDevice.h"
#include "common/OverlayLoading.h"
#include "device/BackupPicker.h"
#include "device/HistoryPicker.h"
#include "device/ScreenPrompts.h"
#include "i18n/Translations.h"
#include "platform/UserFiles.h"
#include "settings/BackupManifest.h"
#include "settings/BackupStore.h"
#include "settings/SnapshotStore.h"

#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int RestoreTimeoutMs = 120000;

// What the overlay's bar showed while the screen's model worked.
struct BarWatch
{
    explicit BarWatch(const SettingsScreenWindow &window)
        : bar(window.frame->findChild<QProgressBar *>(QStringLiteral("overlayProgress")))
    {
        QObject::connect(window.settings(), &SettingsModel::progress, bar, [this] {
            totals.append(bar->maximum());
            most = qMax(most, bar->value());
        });
    }
    void reset()
    {
        totals.clear();
        most = 0;
    }
    QProgressBar *bar;
    QList<int> totals;
    int most = 0;
};

// Clicks a Device Menu button and waits until the work it started is over; grabs the screen
// once while the overlay is up.
bool runMenu(SettingsScreenWindow &window, const char *button, const QString &grabName, int timeoutMs)
{
    auto *menuButton = window.screen->findChild<QPushButton *>(QLatin1String(button));
    if (!menuButton)
        return false;
    menuButton->click();
    if (!QTest::qWaitFor([&] { return window.settings()->busy(); }, timeoutMs))
        return false;
    const auto *bar = window.frame->findChild<QProgressBar *>(QStringLiteral("overlayProgress"));
    // A quick run may end before the bar moves: then there is no picture, and no wait past its end.
    const auto counting = [&] { return window.screen->overlay()->isVisible() && bar->isVisible() && bar->value() > 0; };
    if (QTest::qWaitFor([&] { return counting() || !window.settings()->busy(); }, timeoutMs) && counting())
        saveGrab(&window.stack, grabName);
    return QTest::qWaitFor([&] { return !window.settings()->busy(); }, timeoutMs);
}

// A Kiro on the simulator, its settings screen read in `locale`, the prompts scripted.
struct KiroScreen
{
    bool start(AppLocale locale)
    {
        if (!sim.start())
            return false;
        window = std::make_unique<SettingsScreenWindow>(QStringLiteral("qv-kiro"), QStringLiteral("std"), sim.portName());
        if (!window->read())
            return false;
        Translations::instance().setLocale(locale);
        window->settings()->setPrompts(&prompts);
        SettingsModel *settings = window->settings();
        QObject::connect(settings, &SettingsModel::changed, settings, [this, settings] {
            if (!settings->message().isEmpty() && lastMessage != settings->message())
                lastMessage = settings->message();
        });
        return true;
    }

    SimDevice sim{QStringLiteral("qv-kiro")};
    ScriptedPrompts prompts;
    // The last message shown: the message line may already be empty when a test looks, since
    // the clearing an earlier message scheduled is never cancelled.
    QString lastMessage;
    std::unique_ptr<SettingsScreenWindow> window; // goes first, before the prompts it uses
};

QString localeName(AppLocale locale)
{
    return locale == AppLocale::ja ? QStringLiteral("ja") : QStringLiteral("en");
}

} // namespace

class TestDeviceMenuBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // Back up a Kiro from the menu, change a key, restore: a declined confirmation writes
    // nothing, an accepted one brings the key back and names the channels restored. The bar
    // counts channels and the overlay is gone at the end of each.
    void backUpThenRestore_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("English") << AppLocale::en;
        QTest::newRow("Japanese") << AppLocale::ja;
    }
    void backUpThenRestore()
    {
        QFETCH(AppLocale, locale);
        const QString lang = localeName(locale);
        SimPaceDelaySource delays; // the restore's pauses are skipped, the dumps still arrive
        KiroScreen kiro;
        QVERIFY2(kiro.start(locale), qPrintable(kiro.sim.errorText()));
        SimDevice &sim = kiro.sim;
        SettingsScreenWindow &window = *kiro.window;
        ScriptedPrompts &prompts = kiro.prompts;
        BarWatch watch(window);
        saveGrab(&window.stack, QStringLiteral("backup-menu-") + lang);

        QTemporaryDir work;
        const QString folder = work.filePath(QStringLiteral("kiro backup"));
        prompts.folderAnswer = folder;
        QVERIFY(runMenu(window, "backUpDevice", QStringLiteral("backup-progress-") + lang, RestoreTimeoutMs));
        QCOMPARE(kiro.lastMessage, Translations::text(QStringLiteral("backup.saved"), folder));
        saveGrab(&window.stack, QStringLiteral("backup-result-") + lang);
        QCOMPARE(prompts.folderUses, QList<SettingsPrompts::FolderUse>{SettingsPrompts::FolderUse::NewBackup});
        const QFileInfo suggested(prompts.suggestedFolders.value(0));
        QCOMPARE(suggested.absolutePath(), BackupStore::folderFor(currentFolderPath(), QStringLiteral("qv-kiro")));
        QVERIFY2(suggested.fileName().startsWith(QStringLiteral("backup-")), qPrintable(suggested.fileName()));
        for (const QString &file : {BackupManifest::FileName, QStringLiteral("channel-A"), QStringLiteral("channel-B")})
            QVERIFY2(QFile::exists(folder + u'/' + file), qPrintable(file));
        QCOMPARE(watch.totals.value(0), 2);
        QCOMPARE(watch.most, 2);
        QVERIFY(!window.screen->overlay()->isVisible());

        const QString before = window.key(QStringLiteral("1"))->assignment();
        const qsizetype beforeKey = sim.receivedCommands().size();
        QVERIFY(QCoro::waitFor(window.settings()->updateKey({QStringLiteral("1"), QStringLiteral("z")}, false)));
        QCOMPARE(window.key(QStringLiteral("1"))->assignment(), QStringLiteral("z"));

        // Once the check's "ready;" and the key's three cells are in, a declined restore writes
        // nothing: it only read channel B, to show what would change beside the shown channel.
        QTRY_COMPARE(sim.receivedCommands().size(), beforeKey + 4);
        const qsizetype sent = sim.receivedCommands().size();
        prompts.changesAnswer = false;
        window.screen->findChild<QPushButton *>(QStringLiteral("restoreDevice"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(prompts.changeQuestions.size(), 1, RestoreTimeoutMs);
        QVERIFY2(prompts.changeQuestions.first().contains(QDir::toNativeSeparators(folder)), qPrintable(prompts.changeQuestions.first()));
        QCOMPARE(prompts.questions, QStringList());
        const QList<ChannelChanges> shown = prompts.shownChanges.first();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).channel, QStringLiteral("A"));
        QCOMPARE(shown.at(0).differences.size(), 1);
        const QString noKey = Translations::text(QStringLiteral("diff.noKey"));
        QCOMPARE(shown.at(0).differences.first().line(),
                 QStringLiteral("1: z \u2192 ") + (before.isEmpty() ? noKey : before));
        QCOMPARE(shown.at(1).channel, QStringLiteral("B"));
        QVERIFY(!shown.at(1).unread);
        QCOMPARE(shown.at(1).differences.size(), 0);
        // The scripted answer comes at once: a marker sent now comes after anything it led to.
        QCOMPARE(sim.commandsBeforeMarker().mid(sent), (QStringList{"version", "keyboard", "read200;"}));
        QVERIFY(!window.settings()->busy());

        prompts.changesAnswer = true;
        watch.reset();
        QVERIFY(runMenu(window, "restoreDevice", QStringLiteral("restore-progress-") + lang, RestoreTimeoutMs));
        QCOMPARE(prompts.folderUses.last(), SettingsPrompts::FolderUse::ExistingBackup);
        QCOMPARE(kiro.lastMessage, Translations::text(QStringLiteral("backup.restored"), QStringLiteral("A, B")));
        saveGrab(&window.stack, QStringLiteral("restore-result-") + lang);
        QCOMPARE(window.key(QStringLiteral("1"))->assignment(), before);
        QCOMPARE(watch.totals.value(0), 2);
        QVERIFY(!window.screen->overlay()->isVisible());
    }

    // A folder that is no backup of this model is refused in one line before anything is asked
    // or written.
    void refusedFolderSaysWhy_data()
    {
        QTest::addColumn<QString>("manifestModel"); // "" for no manifest at all
        QTest::addColumn<QString>("reasonKey");
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("no manifest") << "" << "backup.noManifest" << AppLocale::en;
        QTest::newRow("another model") << "qv-tarn" << "backup.otherModel" << AppLocale::ja;
    }
    void refusedFolderSaysWhy()
    {
        QFETCH(QString, manifestModel);
        QFETCH(QString, reasonKey);
        QFETCH(AppLocale, locale);
        QTemporaryDir work;
        if (!manifestModel.isEmpty()) {
            BackupManifest manifest;
            manifest.modelId = manifestModel;
            manifest.channels = {QStringLiteral("A"), QStringLiteral("B")};
            QFile file(work.filePath(BackupManifest::FileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(manifest.toJson());
        }
        KiroScreen kiro;
        QVERIFY2(kiro.start(locale), qPrintable(kiro.sim.errorText()));
        SimDevice &sim = kiro.sim;
        SettingsScreenWindow &window = *kiro.window;
        ScriptedPrompts &prompts = kiro.prompts;
        prompts.confirmAnswer = true;
        prompts.folderAnswer = work.path();

        const qsizetype sent = sim.receivedCommands().size();
        window.screen->findChild<QPushButton *>(QStringLiteral("restoreDevice"))->click();
        const QString reason = Translations::text(reasonKey, manifestModel.isEmpty() ? work.path() : manifestModel);
        QTRY_COMPARE(window.settings()->message(), reason);
        saveGrab(&window.stack, QStringLiteral("restore-refused-") + localeName(locale));
        QVERIFY(!reason.contains(u'\n'));
        QCOMPARE(prompts.questions, QStringList());
        QCOMPARE(sim.commandsBeforeMarker().mid(sent), QStringList());
        QVERIFY(!window.settings()->busy());
        QVERIFY(!window.screen->overlay()->isVisible());
    }

    // The screen's folder question: a new backup is offered under its dated name, in a parent
    // made for it; the answer is the path accepted, nothing when cancelled.
    void folderDialogAnswers()
    {
        QTemporaryDir work;
        QWidget host;
        host.resize(900, 600);
        host.show();
        ScreenPrompts prompts(&host);
        const QString offered = work.filePath(QStringLiteral("backup/qv-kiro/backup-2026-12-16-010203"));
        QCoro::Task<std::optional<QString>> asked = prompts.chooseFolder(SettingsPrompts::FolderUse::NewBackup, offered);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = host.findChild<QFileDialog *>()) && dialog->isVisible());
        QVERIFY(QFileInfo(offered).absoluteDir().exists());
        QCOMPARE(dialog->selectedFiles(), QStringList{offered});
        saveGrab(dialog, QStringLiteral("backup-folder-dialog"));
        static_cast<QDialog *>(dialog)->accept(); // as the dialog's own button does
        QCOMPARE(QCoro::waitFor(std::move(asked)), std::optional<QString>(offered));

        QCoro::Task<std::optional<QString>> chosen = prompts.chooseFolder(SettingsPrompts::FolderUse::ExistingBackup, work.path());
        QTRY_VERIFY((dialog = host.findChild<QFileDialog *>()) && dialog->isVisible());
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        dialog->reject();
        QCOMPARE(QCoro::waitFor(std::move(chosen)), std::nullopt);
    }

    // Restore offers the backups kept in the model's backup folder, newest first, with their
    // date and channel count; the chosen one is the answer, and "Other folder…" opens the folder
    // dialog instead.
    void restoreOffersTheKeptBackups()
    {
        QTemporaryDir work;
        const auto keep = [&work](const QString &name, const QString &date, const QStringList &channels) {
            BackupManifest manifest;
            manifest.modelId = QStringLiteral("qv-kiro");
            manifest.date = QDateTime::fromString(date, Qt::ISODate);
            manifest.channels = channels;
            QVERIFY(QDir().mkpath(work.filePath(name)));
            QFile file(work.filePath(name) + u'/' + BackupManifest::FileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(manifest.toJson());
        };
        keep(QStringLiteral("backup-a"), QStringLiteral("2026-01-02T12:00:00Z"), {QStringLiteral("A")});
        keep(QStringLiteral("backup-b"), QStringLiteral("2026-12-01T12:00:00Z"), {QStringLiteral("A"), QStringLiteral("B")});
        QWidget host;
        host.resize(1200, 720);
        host.show();
        ScreenPrompts prompts(&host);

        QCoro::Task<std::optional<QString>> chosen = prompts.chooseFolder(SettingsPrompts::FolderUse::ExistingBackup, work.path());
        BackupPicker *picker = nullptr;
        QTRY_VERIFY((picker = host.findChild<BackupPicker *>()) && picker->isVisible());
        saveGrab(&host, QStringLiteral("backup-picker"));
        QCOMPARE(picker->list()->count(), 2);
        QVERIFY2(picker->list()->item(0)->text().startsWith(QStringLiteral("2026-12-01")), qPrintable(picker->list()->item(0)->text()));
        QVERIFY(picker->list()->item(0)->text().endsWith(QStringLiteral(" · channels: 2")));
        QVERIFY(picker->list()->item(1)->text().endsWith(QStringLiteral(" · channels: 1")));
        picker->list()->setCurrentRow(1);
        picker->restoreButton()->click();
        QCOMPARE(QCoro::waitFor(std::move(chosen)), std::optional<QString>(work.filePath(QStringLiteral("backup-a"))));

        QCoro::Task<std::optional<QString>> other = prompts.chooseFolder(SettingsPrompts::FolderUse::ExistingBackup, work.path());
        QTRY_VERIFY((picker = host.findChild<BackupPicker *>()) && picker->isVisible());
        picker->otherButton()->click();
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = host.findChild<QFileDialog *>()) && dialog->isVisible());
        dialog->reject();
        QCOMPARE(QCoro::waitFor(std::move(other)), std::nullopt);
    }

    // History brings back what All Key Clear took: the clear kept the channel, the menu's
    // History offers it, and the restore puts the key back and names the channel.
    void historyUndoesAClear()
    {
        SimPaceDelaySource delays;
        QDir(currentFolderPath() + QStringLiteral("/history")).removeRecursively();
        KiroScreen kiro;
        QVERIFY2(kiro.start(AppLocale::en), qPrintable(kiro.sim.errorText()));
        SettingsScreenWindow &window = *kiro.window;
        ScriptedPrompts &prompts = kiro.prompts;
        const QString before = window.key(QStringLiteral("1"))->assignment();
        QVERIFY(!before.isEmpty());
        prompts.confirmAnswer = true;
        QVERIFY(runMenu(window, "allKeyClear", QStringLiteral("history-clear-progress"), RestoreTimeoutMs));
        QCOMPARE(window.key(QStringLiteral("1"))->assignment(), QString());

        QCOMPARE(SnapshotStore::list(currentFolderPath(), QStringLiteral("qv-kiro")).size(), 1);
        prompts.snapshotAnswer = 0;
        QVERIFY(runMenu(window, "history", QStringLiteral("history-restore-progress"), RestoreTimeoutMs));
        QCOMPARE(prompts.offeredSnapshots.size(), 1);
        QCOMPARE(prompts.offeredSnapshots.first().action, SnapshotStore::Action::AllKeyClear);
        QCOMPARE(prompts.changeQuestions.last(), Translations::text(QStringLiteral("history.confirmRestore"), QStringLiteral("A")));
        QCOMPARE(kiro.lastMessage, Translations::text(QStringLiteral("backup.restored"), QStringLiteral("A")));
        QCOMPARE(window.key(QStringLiteral("1"))->assignment(), before);
        QVERIFY(!window.screen->overlay()->isVisible());
    }

    // History's list: newest first, each with its local time, what came after it and its
    // channels, in the user's language; the chosen row is the answer, by keyboard too; without
    // snapshots it says how they come about and offers no restore.
    void historyPickerAnswers_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("firstRow");
        QTest::newRow("English") << AppLocale::en << QStringLiteral(" · Before preset load · channels: B");
        QTest::newRow("Japanese") << AppLocale::ja << QStringLiteral(" · プリセット読み込みの前 · チャンネル: B");
    }
    void historyPickerAnswers()
    {
        QFETCH(AppLocale, locale);
        QFETCH(QString, firstRow);
        Translations::instance().setLocale(locale);
        const QDateTime taken(QDate(2026, 12, 18), QTime(9, 42, 7), Qt::UTC);
        const QList<SnapshotStore::Snapshot> snapshots{
            {QStringLiteral("20261218-094207-311"), QStringLiteral("qv-kiro"), QStringLiteral("/h/new"), SnapshotStore::Action::PresetLoad, taken, {QStringLiteral("B")}},
            {QStringLiteral("20261217-180502-004"), QStringLiteral("qv-kiro"), QStringLiteral("/h/old"), SnapshotStore::Action::FirmwareUpdate, taken.addDays(-1), {QStringLiteral("A"), QStringLiteral("B")}},
        };
        QWidget host;
        host.resize(1200, 720);
        host.show();
        ScreenPrompts prompts(&host);

        QCoro::Task<std::optional<QString>> chosen = prompts.chooseSnapshot(snapshots);
        HistoryPicker *picker = nullptr;
        QTRY_VERIFY((picker = host.findChild<HistoryPicker *>()) && picker->isVisible());
        saveGrab(&host, QStringLiteral("history-picker-") + localeName(locale));
        QCOMPARE(picker->list()->count(), 2);
        const QString firstText = picker->list()->item(0)->text();
        QVERIFY2(firstText.endsWith(firstRow), qPrintable(firstText));
        QVERIFY2(firstText.startsWith(taken.toLocalTime().toString(Translations::text(QStringLiteral("history.dateFormat")))), qPrintable(firstText));
        QVERIFY(!picker->list()->accessibleName().isEmpty());
        QCOMPARE(picker->focusWidget(), picker->list());
        QTest::keyClick(picker->list(), Qt::Key_Down);
        QTest::keyClick(picker->list(), Qt::Key_Return);
        QCOMPARE(QCoro::waitFor(std::move(chosen)), std::optional<QString>(QStringLiteral("/h/old")));

        QCoro::Task<std::optional<QString>> none = prompts.chooseSnapshot({});
        QTRY_VERIFY((picker = host.findChild<HistoryPicker *>()) && picker->isVisible());
        saveGrab(&host, QStringLiteral("history-picker-empty-") + localeName(locale));
        QVERIFY(!picker->restoreButton()->isEnabled());
        QVERIFY(!picker->list()->isVisible());
        QTest::keyClick(picker, Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(std::move(none)), std::nullopt);
    }
};

QTEST_MAIN(TestDeviceMenuBackup)
#include "test_device_menu_backup.moc"
