/*
 * Packs small zip archives in memory, extracts them into a folder on disk and checks what is there
 * afterwards. Each test writes its archive as in.zip next to the target folder "updater", both
 * inside a temporary directory, so a listing of the target shows extracted entries and not the
 * archive. Sound archives have to merge into a folder that already has files. Unsound, oversized
 * and damaged ones have to fail as a whole and leave the target empty, even when some of their
 * entries are good.
 */
#include "StandInUpdater.h"

#include "platform/ArchiveExtract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qv;
using qv::test::ZipEntry;
using qv::test::zipArchive;

Q_DECLARE_METATYPE(QList<qv::test::ZipEntry>)

namespace {

// The file is closed and flushed when `file` goes out of scope, so the archive is complete by the
// time the caller uses the path.
QString writeArchive(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.path() + QStringLiteral("/in.zip");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Everything below `folder`, hidden entries included, as relative paths.
QStringList contents(const QString &folder)
{
    QStringList names;
    const QDir root(folder);
    const QFileInfoList infos = root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        names << info.fileName();
        // A symbolic link is listed by name but not entered, so a link that points outside the
        // folder or back into it cannot add foreign entries or loop.
        if (info.isDir() && !info.isSymLink()) {
            for (const QString &inner : contents(info.filePath()))
                names << info.fileName() + QLatin1Char('/') + inner;
        }
    }
    // Sorted because the order of a directory listing is not the order the tests compare with; a
    // folder comes before its own contents, as "bin" before "bin/dfu-util".
    names.sort();
    return names;
}

quint32 permissions(const QString &path)
{
    // Zeroed first, so a missing file yields mode 0, which matches none of the expected values.
    // lstat reports on a link itself, not on what it points to.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// The archive with every header's uncompressed size of its entries set to `size`, as a hostile
// archive that unpacks to far more than it declares would say.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // Zip stores numbers with the low byte first: a size of 100 becomes the bytes 100, 0, 0, 0.
    auto put = [&zip, size](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xff);
    };
    // The uncompressed size is stored twice, 22 bytes into an entry's local header and 24 bytes
    // into its central directory record. Both are changed so that they agree and the false size is
    // not noticed by comparing them.
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        put(at + 22);
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        put(at + 24);
    return zip;
}

} // namespace

class TestArchiveExtract : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void soundArchiveKeepsPermissionsAndReplacesOldFiles()
    {
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/updater");
        // The target starts with a "bin" folder and an older avrdude, so the run covers both an
        // entry for a folder that exists and a file that has to be replaced.
        QDir().mkpath(target + QStringLiteral("/bin"));
        QFile old(target + QStringLiteral("/avrdude"));
        old.open(QIODevice::WriteOnly);
        old.write("old");
        old.close();

        const QList<ZipEntry> entries = {
            {QStringLiteral("avrdude"), "#!/bin/sh\n", S_IFREG | 0777}, // group/other write is dropped
            {QStringLiteral("avrdude.conf"), "conf", S_IFREG | 0600},
            {QStringLiteral("bin/"), {}, S_IFDIR | 0755},
            {QStringLiteral("bin/dfu-util"), "#!/bin/sh\n", S_IFREG | 0755},
            {QStringLiteral("notes.txt"), "no mode stored", 0},
        };
        const ArchiveExtraction result = extractArchive(writeArchive(dir, zipArchive(entries)), target);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(contents(target), (QStringList{"avrdude", "avrdude.conf", "bin", "bin/dfu-util", "notes.txt"}));
        QFile replaced(target + QStringLiteral("/avrdude"));
        QVERIFY(replaced.open(QIODevice::ReadOnly));
        QCOMPARE(replaced.readAll(), QByteArray("#!/bin/sh\n"));
        // 0777 without the write bits of group and others (022) is 0755. The mode 0600 has none of
        // them and stays, and an entry without a stored mode gets 0644.
        QCOMPARE(permissions(target + QStringLiteral("/avrdude")), 0755u);
        QCOMPARE(permissions(target + QStringLiteral("/avrdude.conf")), 0600u);
        QCOMPARE(permissions(target + QStringLiteral("/bin/dfu-util")), 0755u);
        QCOMPARE(permissions(target + QStringLiteral("/notes.txt")), 0644u);
    }

    // A "." step (as in "./bin/tool") is no folder of its own: the entry lands where its other
    // steps say, and the folder's other files stay. It once named the target folder itself, which
    // the extraction then removed whole.
    void dotStepsNameNoFolder()
    {
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/updater");
        QDir().mkpath(target);
        // This file is not in the archive. Its name in the final listing shows that the extraction
        // added to the folder and did not rebuild it.
        QFile kept(target + QStringLiteral("/avrdude.conf"));
        kept.open(QIODevice::WriteOnly);
        kept.write("kept");
        kept.close();

        const QList<ZipEntry> entries = {
            {QStringLiteral("./bin/dfu-util"), "#!/bin/sh\n", S_IFREG | 0755},
            {QStringLiteral("bin/./././avrdude"), "#!/bin/sh\n", S_IFREG | 0755},
            {QStringLiteral("./"), {}, S_IFDIR | 0755},
        };
        const ArchiveExtraction result = extractArchive(writeArchive(dir, zipArchive(entries)), target);
        QVERIFY2(result.ok, qPrintable(result.error));
        // "./" alone adds nothing, and "bin/./././avrdude" ends up beside dfu-util in the same
        // "bin".
        QCOMPARE(contents(target), (QStringList{"avrdude.conf", "bin", "bin/avrdude", "bin/dfu-util"}));
    }

    void unsoundArchiveExtractsNothing_data()
    {
        QTest::addColumn<QList<ZipEntry>>("entries");
        // A good entry that comes first in each row. The target must still be empty afterwards, so
        // extracting entries one by one until a bad one turns up would fail the test.
        const ZipEntry tool{QStringLiteral("avrdude"), "#!/bin/sh\n", S_IFREG | 0755};
        QTest::newRow("parent step") << QList<ZipEntry>{tool, {QStringLiteral("../x"), "x", S_IFREG | 0644}};
        // Goes down one step and up two, so it ends outside the target although it starts with a
        // harmless folder name.
        QTest::newRow("parent step inside") << QList<ZipEntry>{tool, {QStringLiteral("bin/../../x"), "x", S_IFREG | 0644}};
        QTest::newRow("absolute path") << QList<ZipEntry>{tool, {QStringLiteral("/tmp/qv-absolute"), "x", S_IFREG | 0644}};
        // A backslash and a drive prefix are ordinary characters in a Unix file name, but both are
        // refused here as well.
        QTest::newRow("backslash") << QList<ZipEntry>{tool, {QStringLiteral("..\\x"), "x", S_IFREG | 0644}};
        QTest::newRow("drive prefix") << QList<ZipEntry>{tool, {QStringLiteral("C:x"), "x", S_IFREG | 0644}};
        // For a link the entry's content is the path it points to.
        QTest::newRow("symbolic link") << QList<ZipEntry>{tool, {QStringLiteral("dfu-util"), "/bin/sh", S_IFLNK | 0777}};
        QTest::newRow("named pipe") << QList<ZipEntry>{tool, {QStringLiteral("pipe"), {}, S_IFIFO | 0644}};
        QTest::newRow("device") << QList<ZipEntry>{tool, {QStringLiteral("dev"), {}, S_IFCHR | 0644}};
    }

    void unsoundArchiveExtractsNothing()
    {
        QFETCH(QList<ZipEntry>, entries);
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/updater");
        QDir().mkpath(target);
        const ArchiveExtraction result = extractArchive(writeArchive(dir, zipArchive(entries)), target);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(contents(target), QStringList());
        // Where "../x" and "bin/../../x" would land, one level above the target.
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/x")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/qv-absolute")));
    }

    // What an archive unpacks to is capped per entry and in all, by the sizes it declares and by
    // the bytes that actually come out: a small archive once unpacked to hundreds of megabytes.
    void oversizedArchiveExtractsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const ZipEntry tool{QStringLiteral("avrdude"), "#!/bin/sh\n", S_IFREG | 0755};
        const QByteArray zeros(2 * 1024 * 1024, '\0'); // a few kilobytes packed
        QTest::newRow("one entry past the cap")
            << zipArchive({tool, {QStringLiteral("bomb"), zeros, S_IFREG | 0644}});
        // Each entry of 700 KiB is below the 1 MiB cap, but together they make 1400 KiB and pass
        // the total.
        QTest::newRow("all entries past the cap")
            << zipArchive({tool, {QStringLiteral("a"), zeros.left(700 * 1024), S_IFREG | 0644},
                           {QStringLiteral("b"), zeros.left(700 * 1024), S_IFREG | 0644}});
        // The declared 100 bytes pass a check of the headers, so this one has to be caught by
        // counting what comes out, which is 2 MiB.
        QTest::newRow("more than it declares")
            << withDeclaredSize(zipArchive({{QStringLiteral("bomb"), zeros, S_IFREG | 0644}}), 100);
    }
    void oversizedArchiveExtractsNothing()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/updater");
        QDir().mkpath(target);
        // Both caps are lowered to 1 MiB to keep the test data small.
        ExtractLimits limits;
        limits.maxEntryBytes = 1024 * 1024;
        limits.maxTotalBytes = 1024 * 1024;
        const ArchiveExtraction result = extractArchive(writeArchive(dir, bytes), target, limits);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(contents(target), QStringList());
    }

    void damagedArchiveExtractsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("html error page") << QByteArray("<html><body>Not Found</body></html>");
        QTest::newRow("empty") << QByteArray();
        const QByteArray whole = zipArchive({{QStringLiteral("avrdude"), QByteArray(4000, 'a'), S_IFREG | 0755}});
        // A zip keeps its central directory at the end, so the first half of the file has lost the
        // list of its entries.
        QTest::newRow("cut short") << whole.left(whole.size() / 2);
    }

    void damagedArchiveExtractsNothing()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/updater");
        QDir().mkpath(target);
        // Bytes that are no archive at all have to come back as a failed result, with the folder
        // untouched.
        const ArchiveExtraction result = extractArchive(writeArchive(dir, bytes), target);
        QVERIFY(!result.ok);
        QCOMPARE(contents(target), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestArchiveExtract)
#include "test_archive_extract.moc"
