/*
 * Runs the preset and backup stores on real files. Each test that touches the disk works below its
 * own QTemporaryDir, which is deleted with its contents when the test ends, so no test sees
 * another's files. Both stores derive their folders from one user folder and a model id, as
 * preset/<id> and backup/<id>, and backups are moved from the first to the second. The name check
 * comes first because a preset's name is used directly as its file name.
 */
#include "settings/BackupManifest.h"
#include "settings/BackupStore.h"
#include "settings/PresetStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class TestPresetStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void acceptsOnlyNamesInsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "game" << true;
        QTest::newRow("spaces and dots") << "my game.v2" << true;
        QTest::newRow("japanese") << "ゲーム" << true;
        // One leading dot is fine; it is two dots in a row that are refused, even in the middle of
        // a name as in "a..b" below.
        QTest::newRow("hidden") << ".hidden" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("climbing") << "../../x" << false;
        QTest::newRow("double dot inside") << "a..b" << false;
    }
    void acceptsOnlyNamesInsideTheFolder()
    {
        QFETCH(QString, name);
        QTEST(PresetStore::isSafeName(name), "safe");
    }

    void writesWholeFilesAndListsTheFiles()
    {
        QTemporaryDir home;
        const QString folder = PresetStore::folderFor(home.path() + "/qvsettingtool", "qv-kiro");
        QCOMPARE(folder, home.path() + "/qvsettingtool/preset/qv-kiro");
        const PresetStore store(folder);
        // Listing a folder that nobody has made yet gives an empty list, and the folder exists
        // afterwards. The mkdir and the hidden file below need it.
        QVERIFY(store.list().isEmpty());
        QVERIFY(QDir(folder).exists());

        QVERIFY(store.write("game", "qv-kiro\n1 :_ a"));
        QVERIFY(store.write("game", "qv-kiro\n1 :_ b")); // replaces without asking
        QFile file(folder + "/game");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The second write leaves exactly its own bytes: nothing of the first text remains and no
        // line end is added.
        QCOMPARE(file.readAll(), QByteArray("qv-kiro\n1 :_ b"));

        QVERIFY(QDir(folder).mkdir("sub"));
        QFile hidden(folder + "/.DS_Store");
        QVERIFY(hidden.open(QIODevice::WriteOnly));
        hidden.close();
        // Files only: a folder is no preset.
        QCOMPARE(store.list(), QStringList({".DS_Store", "game"}));

        // Nothing is written outside the folder, and a folder is not replaced by a file.
        QVERIFY(!store.write("../escape", "x"));
        QVERIFY(!QFile::exists(home.path() + "/qvsettingtool/preset/escape"));
        // "sub" passes as a name, but a folder already has it, so the write fails and the folder
        // stays.
        QVERIFY(!store.write("sub", "x"));
        QVERIFY(QDir(folder + "/sub").exists());

        QVERIFY(store.remove("game"));
        // Removing reports failure once the file is gone, and for a name that the check refuses.
        QVERIFY(!store.remove("game"));
        QVERIFY(!store.remove(".."));
    }

    // Listed as a person reads them: capitals no matter, numbers by their value.
    void listsInNaturalOrder()
    {
        QTemporaryDir home;
        const PresetStore store(home.path() + "/preset/qv-kiro");
        for (const char *name : {"game 10", "Work", "game 2", "alpha", "Game 1", "ゲーム"})
            QVERIFY(store.write(QString::fromUtf8(name), "qv-kiro"));
        // By plain character order "game 10" would come before "game 2" and both capitals before
        // "alpha". Here 2 sorts before 10, and "Game 1" stands with the other games.
        QCOMPARE(store.list(), QStringList({"alpha", "Game 1", "game 2", "game 10", "Work", "ゲーム"}));
    }

    // Backups found among the presets move to the backup folder (a name taken there gets a
    // number); anything else stays. The backup folder lists them newest first, with their date
    // and channel count, and only those of the model.
    void backupsMoveOutOfThePresetsAndAreListed()
    {
        QTemporaryDir home;
        const QString user = home.path() + "/qvsettingtool";
        const QString presets = PresetStore::folderFor(user, "qv-kiro");
        const QString backups = BackupStore::folderFor(user, "qv-kiro");
        QCOMPARE(backups, user + "/backup/qv-kiro");
        // A backup is a folder holding a manifest file; the model, date and channels written here
        // are all that the listing has to go by.
        const auto makeBackup = [](const QString &folder, const QString &model, const QString &date, QStringList channels) {
            BackupManifest manifest;
            manifest.modelId = model;
            manifest.date = QDateTime::fromString(date, Qt::ISODate);
            manifest.channels = channels;
            QVERIFY(QDir().mkpath(folder));
            QFile file(folder + "/" + BackupManifest::FileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(manifest.toJson());
        };
        makeBackup(presets + "/backup-old", "qv-kiro", "2026-01-02T03:04:05Z", {"A"});
        // The same folder name is used in both places, with December here and June there, so the
        // dates show later which of the two was renamed.
        makeBackup(presets + "/backup-new", "qv-kiro", "2026-12-01T10:00:00Z", {"A", "B"});
        makeBackup(backups + "/backup-new", "qv-kiro", "2026-06-01T10:00:00Z", {"A", "B"});
        // This one lies in the qv-kiro backup folder but its manifest names another model, so the
        // manifest decides what is listed.
        makeBackup(backups + "/other-model", "qv-tarn", "2026-06-01T10:00:00Z", {"A"});
        QVERIFY(QDir().mkpath(presets + "/just a folder"));
        QVERIFY(PresetStore(presets).write("game", "qv-kiro"));

        // The result holds the names the backups had among the presets, not the new name one of
        // them gets on moving.
        QCOMPARE(BackupStore::moveOutOfPresets(user, "qv-kiro"), QStringList({"backup-new", "backup-old"}));
        // A second call finds nothing left to move, so repeating it does no harm.
        QCOMPARE(BackupStore::moveOutOfPresets(user, "qv-kiro"), QStringList());
        QCOMPARE(QDir(presets).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"game", "just a folder"}));

        const QList<BackupStore::Entry> listed = BackupStore::list(user, "qv-kiro");
        // Four folders are there now: two moved, one that was there before, and the other model's,
        // which is left out.
        QCOMPARE(listed.size(), 3);
        // The moved December backup gave way to the June one already there and took "-2". It is
        // still listed first, since the order follows the dates and not the names.
        QCOMPARE(listed.at(0).folder, backups + "/backup-new-2");
        QCOMPARE(listed.at(0).channels, 2);
        QCOMPARE(listed.at(1).folder, backups + "/backup-new");
        QCOMPARE(listed.at(2).folder, backups + "/backup-old");
        // The date comes from the manifest; the folders themselves were all made moments ago.
        QCOMPARE(listed.at(2).date, QDateTime::fromString("2026-01-02T03:04:05Z", Qt::ISODate));
        QCOMPARE(listed.at(2).channels, 1);
    }
};

QTEST_GUILESS_MAIN(TestPresetStore)
#include "test_preset_store.moc"
