#include "IdentificationFixture.h"
#include "RunTask.h"
#include "StandInUpdater.h"

#include "firmware/UpdaterTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

const QString archivePath = QStringLiteral("/product/updater/updater.zip");

void touchFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

class TestUpdaterTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture = std::make_unique<IdentificationFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void checkNamesTheMissingTools_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("empty folder") << QStringList() << QStringList{"avrdude", "dfu-util", "avrdude.conf"};
        QTest::newRow("two of three") << QStringList{"avrdude", "avrdude.conf"} << QStringList{"dfu-util"};
        QTest::newRow("all three and more") << QStringList{"avrdude", "dfu-util", "avrdude.conf", "updater.zip", ".hidden"}
                                            << QStringList();
        QTest::newRow("names are exact") << QStringList{"AVRDUDE", "dfu-util.exe", "avrdude.conf "}
                                         << QStringList{"avrdude", "dfu-util", "avrdude.conf"};
    }

    void checkNamesTheMissingTools()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, missing);
        const QString folder = updaterFolder();
        QVERIFY(!QFileInfo::exists(folder));
        QDir().mkpath(folder);
        for (const QString &name : present)
            touchFile(folder + QLatin1Char('/') + name);
        QCOMPARE(missingUpdaterTools(folder), missing);
    }

    void checkMakesTheFolder()
    {
        const QString folder = updaterFolder();
        missingUpdaterTools(folder);
        QVERIFY(QFileInfo(folder).isDir());
    }

    void downloadInstallsTheTools()
    {
        m_fixture->server.setFile(archivePath, standInUpdaterArchive());
        QList<int> attempts;
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder(), [&](int n) { attempts << n; }), 20000);
        QVERIFY(readiness.ready());
        QCOMPARE(attempts, QList<int>{1});
        QCOMPARE(m_fixture->server.requests(), QStringList{"/product/updater/updater.zip?q=%7Bhttp%7D"});
        QVERIFY(QFileInfo(updaterFolder() + QStringLiteral("/avrdude")).isExecutable());
        QVERIFY(QFileInfo(updaterFolder() + QStringLiteral("/dfu-util")).isExecutable());
        QVERIFY(QFileInfo::exists(updaterFolder() + QStringLiteral("/updater.zip")));
    }

    void presentToolsNeedNoDownload()
    {
        QDir().mkpath(updaterFolder());
        for (const QString &name : updaterToolNames())
            touchFile(updaterFolder() + QLatin1Char('/') + name);
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder()), 20000);
        QVERIFY(readiness.ready());
        QCOMPARE(readiness.downloads, 0);
        QVERIFY(m_fixture->server.requests().isEmpty());
    }

    // However the archive fails, the cycle stops after a bounded number of downloads, says what
    // is missing, and leaves neither an archive nor a tool behind.
    void failingDownloadsAreBounded_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("truncate");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("archiveKept");
        QTest::addColumn<QStringList>("missing");
        const QStringList all = updaterToolNames();
        QTest::newRow("404 page") << 404 << false << QByteArray("<html>Not Found</html>") << false << all;
        QTest::newRow("cut body") << 200 << true << standInUpdaterArchive() << false << all;
        QTest::newRow("empty body") << 200 << false << QByteArray() << false << all;
        QTest::newRow("not an archive") << 200 << false << QByteArray("<html>maintenance</html>") << true << all;
        QTest::newRow("hostile archive") << 200 << false
                                         << zipArchive({{QStringLiteral("avrdude"), "x", 0100755},
                                                        {QStringLiteral("../escaped"), "x", 0100644}})
                                         << true << all;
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
        const QStringList left = QDir(updaterFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            QVERIFY2(name == QLatin1String("updater.zip") || !missing.contains(name) , qPrintable(name));
        if (missing.size() == 3)
            QVERIFY2(left.isEmpty() || left == QStringList{"updater.zip"}, qPrintable(left.join(',')));
    }

    void unreachableServerIsBounded()
    {
        m_fixture->server.refuseConnections();
        const UpdaterReadiness readiness = runTask(prepareUpdaterTools(updaterFolder()), 30000);
        QVERIFY(!readiness.ready());
        QCOMPARE(readiness.downloads, MaxUpdaterDownloads);
        QVERIFY(!readiness.lastError.isEmpty());
    }

private:
    std::unique_ptr<IdentificationFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestUpdaterTools)
#include "test_updater_tools.moc"
