// qvtool identify against the simulator and the local vendor server.
#include "LocalVendorServer.h"
#include "QvtoolRun.h"
#include "SimDevice.h"
#include "device/FirmwareDownload.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using qv::test::LocalVendorServer;
using qv::test::QvtoolRun;
using qv::test::runQvtool;
using qv::test::SimDevice;

namespace {

// Runs qvtool identify as a user would, with a simulated device on the port and a local server in
// place of the vendor's, then checks exit status, both output streams and the commands the device
// received. Each test gets a fresh server and an emptied current folder from init(), so what one
// test downloads cannot satisfy the next. A test sets what the server says first, then starts its
// simulator, and only then runs qvtool with that simulator's port name.
QJsonObject parseJson(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that does not parse, such as JSON with a diagnostic line mixed in, becomes an empty
    // object, so the caller's first field comparison fails.
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

} // namespace

class TestQvtoolIdentify : public QObject
{
    Q_OBJECT
    LocalVendorServer *m_server = nullptr;

private Q_SLOTS:
    // Runs before every test and every data row. The server has to be listening before its base
    // URL is exported, and the folder is emptied first so that a firmware file found later can
    // only come from this run.
    void init()
    {
        QDir(qv::currentFolderPath()).removeRecursively();
        m_server = new LocalVendorServer(this);
        QVERIFY(m_server->start());
        m_server->exportBaseUrl();
        // The 31 in the name is the version that jsonWithNewerFirmware announces, and that test
        // looks for this same file name on disk.
        m_server->setFile(QStringLiteral("/product/qv-kiro/firmware/QV-Kiro-v31.hex"), ":00000001FF\n");
    }
    void cleanup()
    {
        // The server is also a child of the test object, which would otherwise keep one server per
        // test alive until the end.
        delete m_server;
        m_server = nullptr;
    }

    // The device reports 30 while the minimum is 28 and the server offers 31, so the firmware is
    // expected to be usable and to need an update at once.
    void jsonWithNewerFirmware()
    {
        m_server->setModelLatestVersion(QStringLiteral("qv-kiro"), 31);
        SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "30", "--direction", "1"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = runQvtool({"identify", "--port", sim.portName(), "--json"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Standard output is the JSON alone; diagnostics go to standard error.
        const QJsonObject json = parseJson(run.out);
        // QJsonObject returns its keys sorted, so this list is alphabetical, and a field added to
        // the report must be inserted here in that order.
        QCOMPARE(json.keys(), (QStringList{"firmwareVersion", "latestVersion", "minimumVersion", "model", "needsUpdate",
                                           "usable", "variant", "version"}));
        QCOMPARE(json.value("version").toInt(), 1);
        QCOMPARE(json.value("model").toString(), QStringLiteral("qv-kiro"));
        QCOMPARE(json.value("firmwareVersion").toInt(), 30);
        QCOMPARE(json.value("variant").toString(), QStringLiteral("flip"));
        QCOMPARE(json.value("minimumVersion").toInt(), 28);
        QCOMPARE(json.value("latestVersion").toInt(), 31);
        QCOMPARE(json.value("needsUpdate").toBool(), true);
        QCOMPARE(json.value("usable").toBool(), true);
        // The direction query is what the variant comes from: the answer 1 is "flip" on this model
        // and "lh" on qv-morv in plainText.
        QCOMPARE(sim.receivedCommands(), (QStringList{"ready;", "version;", "direction;"}));
        // The newer image was fetched into the model's firmware folder before the program ended.
        QVERIFY(QFile::exists(qv::firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex")));
    }

    void serverDownLeavesTheLatestVersionUnknown()
    {
        // The server goes down after init() has exported its address, so qvtool meets a refused
        // connection and must still exit with 0.
        m_server->refuseConnections();
        SimDevice sim(QStringLiteral("qv-tarn"), {"--version", "3"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = runQvtool({"identify", "--json", "--port", sim.portName()});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject json = parseJson(run.out);
        QCOMPARE(json.value("model").toString(), QStringLiteral("qv-tarn"));
        QCOMPARE(json.value("variant").toString(), QStringLiteral("Unknown"));
        // isNull() is false for a missing key, so the report has to carry latestVersion as an
        // explicit null.
        QVERIFY(json.value("latestVersion").isNull());
        QCOMPARE(json.value("needsUpdate").toBool(), false);
        QCOMPARE(json.value("usable").toBool(), false);
        // No direction query goes out for this model, which matches the variant "Unknown" above.
        QCOMPARE(sim.receivedCommands(), (QStringList{"ready;", "version;"}));
    }

    void plainText()
    {
        // Device and server both say 10, and equal versions need no update.
        m_server->setModelLatestVersion(QStringLiteral("qv-morv"), 10);
        SimDevice sim(QStringLiteral("qv-morv"), {"--version", "10", "--direction", "1"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = runQvtool({"identify", "--port", sim.portName()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("model: qv-morv\nversion: 10\nvariant: lh\nminimum version: 0\n"
                                         "latest version: 10\nneeds update: no\nusable: yes\n"));
    }

    void failures_data()
    {
        // "@sim" in the arguments and the message stands for the port name, which is known only
        // once the simulator runs.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err"); // the one line on standard error
        const QStringList silent{"--silent"};
        QTest::newRow("silent device") << silent << QStringList{"identify", "--port", "@sim"} << 1
                                       << "qvtool identify: the device on @sim does not answer";
        // Bytes 250 ms apart: the answer ends at the silence after its first byte, no model of
        // the catalogue.
        QTest::newRow("model outside the tables") << QStringList{"--split-bytes", "--chunk-gap", "250"} << QStringList{"identify", "--json", "--port", "@sim"} << 1
                                                  << "qvtool identify: the device on @sim is \"q\", not a known model";
        QTest::newRow("no port") << silent << QStringList{"identify", "--json"} << 2 << "qvtool identify: --port NAME is required";
        // The device is silent here too, so getting this message instead of "does not answer"
        // shows that the options are checked before the device is asked.
        QTest::newRow("unknown option") << silent << QStringList{"identify", "--port", "@sim", "--fast"} << 2
                                        << "qvtool identify: unknown option \"--fast\"";
        QTest::newRow("missing port") << silent << QStringList{"identify", "--port", "/dev/qv-no-such-port"} << 1
                                      << "qvtool identify: no serial port named /dev/qv-no-such-port (is the device plugged in?)";
    }
    void failures()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, err);
        SimDevice sim(QStringLiteral("qv-kiro"), simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        args.replaceInStrings(QStringLiteral("@sim"), sim.portName());
        err.replace(QStringLiteral("@sim"), sim.portName());
        const QvtoolRun run = runQvtool(args);
        QCOMPARE(run.exitCode, status);
        // This holds for the --json rows as well: a failure prints no JSON document.
        QCOMPARE(run.out, QString());
        // Diagnostics of the run (link, web) stay behind --verbose.
        QCOMPARE(run.err, err + QLatin1Char('\n'));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestQvtoolIdentify)
#include "test_qvtool_identify.moc"
