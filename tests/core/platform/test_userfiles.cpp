#include "RunTask.h"
#include "platform/UserFiles.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

    void unreadableFileReachesTheCaller()
    {
        QTemporaryDir dir;
        // A folder exists at the path but cannot be read as a file.
        QVERIFY_THROWS_EXCEPTION(FileReadError, runTask(ReadFile(dir.path()), 5000));
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "test_userfiles.moc"
