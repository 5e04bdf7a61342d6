/*
 * Checks how the flashing tools are found, judged runnable and, if needed, downloaded into the
 * updater folder. The fixture's local server takes the place of the real one and records the
 * requests, so a test can compare what prepareUpdaterTools() reports with what was really fetched.
 * init() gives each test row a new fixture, an empty temporary folder and an emptied
 * QV_FLASH_TOOLS_PATH; cleanup() puts the saved value back. The small helpers write tool files
 * with or without execute permission and build executable headers for this machine or another.
 */
#include "IdentificationFixture.h"
#include "RunTask.h"
#include "StandInUpdater.h"

#include "firmware/UpdaterTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// The path at which the server offers the archive; downloadInstallsTheTools() expects the request
// to use this same path with a query added.
const QString archivePath = QStringLiteral("/product/updater/updater.zip");

// Leaves an empty file without execute permission, which is enough for missingUpdaterTools(): it
// goes by names alone.
void touchFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// The execute bit is added to the permissions the file already has. Passing false leaves it off,
// as for avrdude.conf, which is data, or for the row that tests a missing permission.
void writeFile(const QString &path, const QByteArray &data, bool executable = true)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

// The first bytes of an ELF executable: class, byte order and machine as given.
QByteArray elfHeader(quint8 elfClass, quint16 machine)
{
    // The rest stays zero, so this is a header with no program behind it. It serves to be
    // inspected, not to be run.
    QByteArray head(64, '\0');
    head[0] = 0x7f;
    head[1] = 'E';
    head[2] = 'L';
    head[3] = 'F';
    head[4] = char(elfClass);
    head[5] = 1; // little-endian
    head[6] = 1;
    head[16] = 2; // ET_EXEC
    // The machine number is stored low byte first, matching the byte order declared above: 183 is
    // 0x00b7 and becomes b7 00.
    head[18] = char(machine & 0xff);
    head[19] = char(machine >> 8);
    return head;
}

// The ELF class and machine of this test program, read from its own file.
QByteArray ownElfStart()
{
    // applicationFilePath() needs the application object that the test main creates, so call this
    // from test functions and not from a file-level constant.
    QFile self(QCoreApplication::applicationFilePath());
    self.open(QIODevice::ReadOnly);
    return self.read(64);
}

quint16 foreignMachine()
{
    const QByteArray own = ownElfStart();
    // Joins the two bytes low first, the reverse of elfHeader(): 3e 00 gives 62 on x86-64, so 183
    // is returned there.
    const quint16 machine = quint16(quint8(own[18]) | quint8(own[19]) << 8);
    return machine == 62 ? 183 : 62; // x86-64 here: AArch64 is foreign; otherwise x86-64 is
}

} // namespace

class TestUpdaterTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every data row, not just once per test function, so files and
    // recorded requests from one row cannot reach the next.
    void init()
    {
        m_fixture = std::make_unique<IdentificationFixture>();
        m_bin = std::make_unique<QTemporaryDir>();
        qputenv("QV_FLASH_TOOLS_PATH", QByteArray());
    }
    // Runs after a failed row too, so a search path set by systemToolsComeFirst() does not outlive
    // it.
    void cleanup()
    {
        m_fixture.reset();
        m_bin.reset();
        qputenv("QV_FLASH_TOOLS_PATH", m_toolsPath);
    }
    // Runs once, before the first init(). The value has to be read here because init() overwrites
    // it.
    void initTestCase() { m_toolsPath = qgetenv("QV_FLASH_TOOLS_PATH"); }

    void checkNamesTheMissingTools_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("missing");
        // The expected order counts as well: missing tools are compared as a list, with avrdude
        // first and avrdude.conf last.
        QTest::newRow("empty folder") << QStringList() << QStringList{"avrdude", "dfu-util", "avrdude.conf"};
        QTest::newRow("two of three") << QStringList{"avrdude", "avrdude.conf"} << QStringList{"dfu-util"};
        QTest::newRow("all three and more") << QStringList{"avrdude", "dfu-util", "avrdude.conf", "updater.zip", ".hidden"}
                                            << QStringList();
        // A different case, an added .exe and a trailing space each make another name. The row
        // needs a file system that distinguishes case.
        QTest::newRow("names are exact") << QStringList{"AVRDUDE", "dfu-util.exe", "avrdude.conf "}
                                         << QStringList{"avrdude", "dfu-util", "avrdude.conf"};
    }

    void checkNamesTheMissingTools()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, missing);
        const QString folder = updaterFolder();
        // The folder must not exist yet, so that its content is exactly what the row puts there.
        QVERIFY(!QFileInfo::exists(folder));
        QDir().mkpath(folder);
        for (const QString &name : present)
            touchFile(folder + QLatin1Char('/') + name);
        QCOMPARE(missingUpdaterTools(folder), missing);
    }

    // The result is ignored on purpose: asking for the missing tools also creates the folder, and
    // that side effect is what is tested.
    void checkMakesTheFolder()
    {
        const QString folder = updaterFolder();
        missingUpdaterTools(folder);
        QVERIFY(QFileInfo(folder).isDir());
    }

    void downloadInstallsTheTools()
    {
        m_fixture->server.setFile(archivePath, standInUpdaterArchive());
        // Collects the number passed to the callback at each download; the single value 1 shows
        // that counting starts at one and that no second try followed.
        QList<int> attempts;
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder(), [&](int n) { attempts << n; }), 20000);
        QVERIFY(readiness.ready());
        QCOMPARE(attempts, QList<int>{1});
        // The braces of the query value {http} have to arrive percent-encoded.
        QCOMPARE(m_fixture->server.requests(), QStringList{"/product/updater/updater.zip?q=%7Bhttp%7D"});
        QVERIFY(QFileInfo(updaterFolder() + QStringLiteral("/avrdude")).isExecutable());
        QVERIFY(QFileInfo(updaterFolder() + QStringLiteral("/dfu-util")).isExecutable());
        QVERIFY(QFileInfo::exists(updaterFolder() + QStringLiteral("/updater.zip")));
    }

    void presentToolsNeedNoDownload()
    {
        QDir().mkpath(updaterFolder());
        // avrdude.conf is written without the execute bit, so readiness must not demand that bit
        // of the configuration file.
        for (const QString &name : updaterToolNames())
            writeFile(updaterFolder() + QLatin1Char('/') + name, "#!/bin/sh\n", name != QLatin1String("avrdude.conf"));
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder()), 20000);
        QVERIFY(readiness.ready());
        // Two separate proofs: the count that the task reports and the requests that the server
        // saw.
        QCOMPARE(readiness.downloads, 0);
        QVERIFY(m_fixture->server.requests().isEmpty());
        QCOMPARE(readiness.avrdude.path, updaterFolder() + QStringLiteral("/avrdude"));
        QCOMPARE(int(readiness.avrdude.origin), int(FlashProgram::Origin::UpdaterFolder));
    }

    // The system's own tools come first; the archive is fetched only for a needed tool that the
    // system lacks.
    void systemToolsComeFirst_data()
    {
        QTest::addColumn<QStringList>("onSystem");
        QTest::addColumn<int>("needed");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("dfuFromSystem");
        // None names no particular tool, and neededTools() has to turn it into both of them.
        const int both = int(FlashTool::None);
        QTest::newRow("both installed, both needed") << QStringList{"avrdude", "dfu-util"} << both << 0 << true;
        // dfu-util is absent here, yet no request is expected, because only avrdude is needed. The
        // next row needs the absent tool and so expects one request.
        QTest::newRow("avrdude installed, Kiro's update") << QStringList{"avrdude"} << int(FlashTool::Avrdude) << 0 << false;
        QTest::newRow("avrdude installed, Ravo's update") << QStringList{"avrdude"} << int(FlashTool::DfuUtil) << 1 << false;
        QTest::newRow("dfu-util installed, Ravo's update") << QStringList{"dfu-util"} << int(FlashTool::DfuUtil) << 0 << true;
        QTest::newRow("nothing installed") << QStringList() << both << 1 << false;
    }

    void systemToolsComeFirst()
    {
        QFETCH(QStringList, onSystem);
        QFETCH(int, needed);
        QFETCH(int, requests);
        QFETCH(bool, dfuFromSystem);
        m_fixture->server.setFile(archivePath, standInUpdaterArchive());
        // The usr/bin ending matters: the configuration is later expected in usr/etc beside it, as
        // in a real installation.
        const QString bin = m_bin->path() + QStringLiteral("/usr/bin");
        QVERIFY(installStandInTools(bin));
        // Both tools are installed first and those the row does not list are removed again, which
        // leaves the configuration file in place.
        for (const QString &tool : {QStringLiteral("avrdude"), QStringLiteral("dfu-util")}) {
            if (!onSystem.contains(tool))
                QVERIFY(QFile::remove(bin + QLatin1Char('/') + tool));
        }
        // The list is separated by colons and starts with a folder that does not exist, so the
        // search has to pass over it and go on to the next.
        qputenv("QV_FLASH_TOOLS_PATH", QFile::encodeName(QStringLiteral("/nonexistent-qv:") + bin));
        const QList<FlashTool> tools = neededTools(FlashTool(needed));
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder(), {}, tools), 20000);
        QVERIFY(readiness.ready());
        QCOMPARE(m_fixture->server.requests().size(), requests);
        if (tools.contains(FlashTool::Avrdude) && onSystem.contains(QStringLiteral("avrdude"))) {
            QCOMPARE(readiness.avrdude.path, bin + QStringLiteral("/avrdude"));
            QCOMPARE(int(readiness.avrdude.origin), int(FlashProgram::Origin::System));
            // The configuration of the same installation, not the updater folder's nor /etc's.
            QCOMPARE(readiness.avrdude.config, m_bin->path() + QStringLiteral("/usr/etc/avrdude.conf"));
        }
        if (tools.contains(FlashTool::DfuUtil)) {
            // With only avrdude installed and dfu-util needed, the expected path lies in the
            // updater folder, since the tool came from the archive.
            const QString expected = dfuFromSystem ? bin + QStringLiteral("/dfu-util") : updaterFolder() + QStringLiteral("/dfu-util");
            QCOMPARE(readiness.dfuUtil.path, expected);
        }
    }

    void runnableHereLooksAtTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("expected");
        const int runnable = int(Runnability::Runnable);
        const int foreign = int(Runnability::ForeignFormat);
        QTest::newRow("script") << QByteArray("#!/bin/sh\nexit 0\n") << true << runnable;
        // Only the first 64 bytes are copied, so the verdict has to come from the header and not
        // from the rest of the program.
        QTest::newRow("this machine's ELF") << ownElfStart() << true << runnable;
        QTest::newRow("ELF of another machine") << elfHeader(2, foreignMachine()) << true << foreign;
        // The machine is this one's own and only the class differs, so the class must be enough
        // for a refusal. This presumes a 64-bit test program.
        QTest::newRow("32-bit ELF") << elfHeader(1, quint16(quint8(ownElfStart()[18]) | quint8(ownElfStart()[19]) << 8)) << true << foreign;
        QTest::newRow("Mach-O 64-bit") << QByteArray::fromHex("cffaedfe07000001030000000200000010000000") << true << foreign;
        QTest::newRow("Mach-O universal") << QByteArray::fromHex("cafebabe00000002010000070000000300001000") << true << foreign;
        // The length is given because the text holds zero bytes; without it the array would end
        // before the first of them.
        QTest::newRow("PE (Windows)") << QByteArray("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00", 16) << true << foreign;
        // An empty file has its execute bit set here, so it is refused for its content and not for
        // its permissions.
        QTest::newRow("empty file") << QByteArray() << true << foreign;
        QTest::newRow("script without execute permission") << QByteArray("#!/bin/sh\n") << false << int(Runnability::NotExecutable);
    }

    void runnableHereLooksAtTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(int, expected);
        const QString path = m_bin->path() + QStringLiteral("/tool");
        writeFile(path, content, executable);
        QCOMPARE(int(runnableHere(path)), expected);
        // A path with no file has a result of its own, distinct from a file that exists but cannot
        // run.
        QCOMPARE(int(runnableHere(m_bin->path() + QStringLiteral("/absent"))), int(Runnability::Missing));
    }

    // A build for another system in the updater folder is refused with the one line that names
    // the fix; it is never offered, and no archive is fetched in the hope of a better one.
    void foreignToolsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("needed");
        QTest::newRow("Mach-O avrdude") << "avrdude" << QByteArray::fromHex("cffaedfe0c000001000000000200000011000000") << int(FlashTool::Avrdude);
        QTest::newRow("PE dfu-util") << "dfu-util" << QByteArray("MZ\x90\x00", 4) << int(FlashTool::DfuUtil);
        QTest::newRow("foreign ELF avrdude") << "avrdude" << elfHeader(2, foreignMachine()) << int(FlashTool::Avrdude);
    }

    void foreignToolsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, needed);
        // The server could deliver working tools, so a wrongly started download would succeed and
        // show up in the checks below.
        m_fixture->server.setFile(archivePath, standInUpdaterArchive());
        QDir().mkpath(updaterFolder());
        // The configuration is present, so the foreign tool is the only thing wrong with what the
        // row needs.
        writeFile(updaterFolder() + QStringLiteral("/avrdude.conf"), "# conf\n", false);
        writeFile(updaterFolder() + QLatin1Char('/') + name, content);
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder(), {}, neededTools(FlashTool(needed))), 20000);
        QVERIFY(!readiness.ready());
        QCOMPARE(readiness.notRunnable, QStringList{name});
        // A refused tool is listed by name but gets no path, so a caller cannot start it by
        // mistake.
        QVERIFY(readiness.program(FlashTool(needed)).path.isEmpty());
        QCOMPARE(readiness.downloads, 0);
        QVERIFY(m_fixture->server.requests().isEmpty());
        QCOMPARE(updaterNotRunnableLine(), QStringLiteral("the updater tools are not built for Linux: install avrdude and "
                                                          "dfu-util (sudo apt install avrdude dfu-util)"));
    }

    // The archive's tools are checked after the download too: a Mach-O archive (the vendor's)
    // is extracted once and refused, not fetched again and again.
    void downloadedForeignToolsAreRefusedAfterOneDownload()
    {
        const QByteArray macho = QByteArray::fromHex("cffaedfe0c000001000000000200000011000000");
        // The modes include execute permission, so the two tools are refused for their format
        // alone. The configuration file is not judged that way.
        m_fixture->server.setFile(archivePath, zipArchive({{QStringLiteral("avrdude"), macho, 0100755},
                                                           {QStringLiteral("dfu-util"), macho, 0100755},
                                                           {QStringLiteral("avrdude.conf"), "# conf\n", 0100644}}));
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder()), 20000);
        QCOMPARE(readiness.notRunnable, (QStringList{"avrdude", "dfu-util"}));
        // A refused tool counts as present; were it also listed as missing, it would be a reason
        // to download again.
        QVERIFY(readiness.missing.isEmpty());
        QCOMPARE(readiness.downloads, 1);
    }

    // However the archive fails, the cycle stops after a bounded number of downloads, says what
    // is missing, and leaves neither an archive nor a tool behind.
    void failingDownloadsAreBounded_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("truncate");
        QTest::addColumn<QByteArray>("body");
        // Tells whether updater.zip remains. It does not after an error status, a cut body or an
        // empty one; it does when a complete body arrived, even one that cannot be unpacked.
        QTest::addColumn<bool>("archiveKept");
        QTest::addColumn<QStringList>("missing");
        const QStringList all = updaterToolNames();
        QTest::newRow("404 page") << 404 << false << QByteArray("<html>Not Found</html>") << false << all;
        QTest::newRow("cut body") << 200 << true << standInUpdaterArchive() << false << all;
        QTest::newRow("empty body") << 200 << false << QByteArray() << false << all;
        QTest::newRow("not an archive") << 200 << false << QByteArray("<html>maintenance</html>") << true << all;
        // The first entry is harmless, yet all tools are expected missing: one entry that climbs
        // out of the folder rejects the whole archive.
        QTest::newRow("hostile archive") << 200 << false
                                         << zipArchive({{QStringLiteral("avrdude"), "x", 0100755},
                                                        {QStringLiteral("../escaped"), "x", 0100644}})
                                         << true << all;
        // The archive itself is sound, so the other two files are installed and only dfu-util is
        // reported, after the full number of tries.
        QTest::newRow("archive lacks a tool") << 200 << false << standInUpdaterArchiveWithout({"dfu-util"}) << true
                                              << QStringList{"dfu-util"};
    }

    void failingDownloadsAreBounded()
    {
        QFETCH(int, status);
        QFETCH(bool, truncate);
        QFETCH(QByteArray, body);
        QFETCH(bool, archiveKept);
        QFETCH(QStringList, missing);
        m_fixture->server.setFile(archivePath, body, status);
        m_fixture->server.setTruncateBodies(truncate);
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder()), 30000);
        QCOMPARE(readiness.missing, missing);
        QCOMPARE(readiness.downloads, MaxUpdaterDownloads);
        QCOMPARE(m_fixture->server.requests().size(), MaxUpdaterDownloads);
        QCOMPARE(QFileInfo::exists(updaterFolder() + QStringLiteral("/updater.zip")), archiveKept);
        QVERIFY(!QFileInfo::exists(currentFolderPath() + QStringLiteral("/escaped")));
        // Hidden entries are listed too, so a leftover temporary file with a leading dot is
        // noticed.
        const QStringList left = QDir(updaterFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            QVERIFY2(name == QLatin1String("updater.zip") || !missing.contains(name) , qPrintable(name));
        // When nothing was installed, the rule is stricter: the loop above lets unknown names
        // pass, but here only updater.zip may remain.
        if (missing.size() == 3)
            QVERIFY2(left.isEmpty() || left == QStringList{"updater.zip"}, qPrintable(left.join(',')));
    }

    void unreachableServerIsBounded()
    {
        m_fixture->server.refuseConnections();
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder()), 30000);
        QVERIFY(!readiness.ready());
        // Tries are counted even if no connection comes about. The server's request list is not
        // consulted here.
        QCOMPARE(readiness.downloads, MaxUpdaterDownloads);
        QVERIFY(!readiness.lastError.isEmpty());
    }

private:
    // Held by pointer so that init() can replace it and cleanup() can destroy it between rows.
    std::unique_ptr<IdentificationFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_bin;
    QByteArray m_toolsPath;
};

QTEST_GUILESS_MAIN(TestUpdaterTools)
#include "test_updater_tools.moc"
