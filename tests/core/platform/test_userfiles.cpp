/*
 * Checks reading and writing of user files against real file system states: folders, a FIFO, an
 * endless device, a full disk, a folder without write permission and symbolic links. The folder
 * lookup and the read are coroutines, so runTask drives them to their end under a limit, while
 * writeFileWhole is called directly and its result is tested as a bool and through cause(). The
 * helpers readBytes and writeBytes use plain QFile, so the state before and after a write is set
 * up and judged without the code under test.
 */
#include "FullDisk.h"
#include "RunTask.h"
#include "i18n/Translations.h"
#include "platform/UserFiles.h"

#include <QCoroTask>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/fsuid.h>
#include <sys/stat.h>

using namespace qv;
using qv::test::FullDisk;
using qv::test::runTask;

namespace {

// Gives a marker instead of an empty array when the file cannot be opened, so a comparison tells a
// missing file from an empty one.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed check returns from this helper only: the calling test is marked as failed but runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs `work` with the file system rights of `nobody`, on this thread only.
template<typename Work>
auto asNobody(Work work)
{
    // setfsuid returns the previous id, which is kept for the way back. Leaving id 0 also drops
    // root's right to bypass file permissions, without which the permission row could not fail.
    const int before = ::setfsuid(65534);
    // The guard runs after the result of work() is built, and also when work() throws, so later
    // tests do not run with the wrong rights.
    const auto restore = qScopeGuard([before] { ::setfsuid(before); });
    return work();
}

} // namespace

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
        // Asking for the folder must have no side effect on the disk.
        QVERIFY(!QDir(folder).exists());
    }

    void readFileGivesTheWholeTextOrNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preset.txt"));
        // A missing file is no error: it gives an empty text, unlike the unreadable kinds below,
        // which throw.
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
            // A plain open for reading would block here until some writer opens the FIFO, so the
            // read has to notice the file type first.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte above the cap. Growing by resize avoids writing that much data.
            QVERIFY(file.resize(MaxUserFileBytes + 1));
        }
        QVERIFY_THROWS_EXCEPTION(FileReadError, runTask(ReadFile(path), 5000));
    }

    // A write that cannot finish leaves the old file whole, leaves no temporary file behind and
    // names its cause. The full disk once left the old preset at 0 bytes and reported success.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("causeKey");
        QTest::newRow("full disk") << "full" << "main2.fileNoSpace";
        QTest::newRow("no permission") << "permission" << "main2.fileNoPermission";
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, causeKey);
        FullDisk disk;
        QTemporaryDir plain;
        QString folder = plain.path();
        if (fault == "full") {
            if (!disk.mounted())
                QSKIP("a full file system needs the right to mount a tmpfs");
            folder = disk.path();
        }
        const QString path = folder + QStringLiteral("/preset");
        writeBytes(path, "old text");
        // Listed before the disk is filled, and with hidden entries, so that a leftover temporary
        // file shows up even under a dotted name.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // 64 KiB against the 8 bytes of the old text, so the new content needs space that the full
        // disk does not have.
        const QByteArray longer(64 * 1024, 'n');
        FileWrite written;
        if (fault == "full") {
            QVERIFY(disk.fill());
            written = writeFileWhole(path, longer);
        } else {
            if (::getuid() != 0)
                QSKIP("the permission row switches to nobody, which needs root");
            // Others may list and enter the folder but not create anything in it, so it is the
            // write that fails and not the way to the file.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                      | QFile::ExeOther));
            // Only the write runs as nobody; the checks below read with root's rights again.
            written = asNobody([&] { return writeFileWhole(path, longer); });
        }
        QVERIFY(!written);
        QCOMPARE(written.cause(), Translations::text(causeKey));
        QCOMPARE(readBytes(path), QByteArray("old text"));
        QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The filler appeared after the first listing, so it is taken out before the two are
        // compared.
        after.removeAll(QStringLiteral(".filler"));
        QCOMPARE(after, before);

        // With room again the same write goes through.
        disk.release();
        // In the permission row this passes because the thread is root again.
        QVERIFY(writeFileWhole(path, longer));
        QCOMPARE(readBytes(path), longer);
    }

    // A link at the name is replaced by the file itself: the file it points to (outside the
    // folder) keeps its bytes, and a dangling link makes no file where it points.
    void writeReplacesALinkNotItsTarget_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file outside") << false;
        QTest::newRow("dangling link") << true;
    }
    void writeReplacesALinkNotItsTarget()
    {
        QFETCH(bool, dangling);
        QTemporaryDir folder;
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("victim"));
        if (!dangling)
            writeBytes(target, "not yours");
        const QString path = folder.filePath(QStringLiteral("preset"));
        QVERIFY(QFile::link(target, path));
        QVERIFY(writeFileWhole(path, "new text"));
        // isSymLink looks at the name itself, so this proves that the link is gone and not merely
        // that its target can be read.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readBytes(path), QByteArray("new text"));
        if (dangling)
            QVERIFY(!QFileInfo::exists(target));
        else
            QCOMPARE(readBytes(target), QByteArray("not yours"));
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "test_userfiles.moc"
