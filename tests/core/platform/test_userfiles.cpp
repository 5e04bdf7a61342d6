#include "RunTask.h"
#include "platform/UserFiles.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qv;
using qv::test::runTask;

class TestUserFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void userFolderIsBelowTheDocumentsFolderAndNotCreated()
    {
        const QString docs = qEnvironmentVariable("QV_DOCUMENTS_DIR");
        QVERIFY(!docs.isEmpty());
        const QString folder = runTask(getCurrentFolder(), 5000);
        QCOMPARE(folder, docs + QStringLiteral("/qvsettingtool"));
        QCOMPARE(currentFolderPath(), folder);
        QVERIFY(!QDir(folder).exists());
    }

    void readFileGivesTheWholeTextOrNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preset.txt"));
        QCOMPARE(runTask(ReadFile(path), 5000), QString());

        const QString text = QStringLiteral("qv-kiro\nUp : a\n日本語 : テスト\n");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        QCOMPARE(runTask(ReadFile(path), 5000), text);
    }

    // What exists at the path but is no file to read whole is refused at once, never waited on
    // or read without end.
    void unreadableFileReachesTheCaller_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO without a writer") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("larger than the cap") << "large";
    }
    void unreadableFileReachesTheCaller()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("preset"));
        if (kind == "folder") {
            path = dir.path();
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(MaxUserFileBytes + 1));
        }
        QVERIFY_THROWS_EXCEPTION(FileReadError, runTask(ReadFile(path), 5000));
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "test_userfiles.moc"
