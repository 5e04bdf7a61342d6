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

    void writesWholeFilesAndListsEveryEntry()
    {
        QTemporaryDir home;
        const QString folder = PresetStore::folderFor(home.path() + "/qvsettingtool", "qv-kiro");
        QCOMPARE(folder, home.path() + "/qvsettingtool/preset/qv-kiro");
        const PresetStore store(folder);
        QVERIFY(store.list().isEmpty());
        QVERIFY(QDir(folder).exists());

        QVERIFY(store.write("game", "qv-kiro\n1 :_ a"));
        QVERIFY(store.write("game", "qv-kiro\n1 :_ b")); // replaces without asking
        QFile file(folder + "/game");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("qv-kiro\n1 :_ b"));

        QVERIFY(QDir(folder).mkdir("sub"));
        QFile hidden(folder + "/.DS_Store");
        QVERIFY(hidden.open(QIODevice::WriteOnly));
        hidden.close();
        QStringList names = store.list();
        names.sort();
        QCOMPARE(names, QStringList({".DS_Store", "game", "sub"}));

        // Nothing is written outside the folder, and a folder is not replaced by a file.
        QVERIFY(!store.write("../escape", "x"));
        QVERIFY(!QFile::exists(home.path() + "/qvsettingtool/preset/escape"));
        QVERIFY(!store.write("sub", "x"));
        QVERIFY(QDir(folder + "/sub").exists());

        QVERIFY(store.remove("game"));
        QVERIFY(!store.remove("game"));
        QVERIFY(!store.remove(".."));
    }
};

QTEST_GUILESS_MAIN(TestPresetStore)
#include "test_preset_store.moc"
