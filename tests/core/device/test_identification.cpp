// The identification run against the device simulator and the local vendor server.
#include "IdentificationFixture.h"
#include "RecordingDelaySource.h"
#include "RunTask.h"
#include "SimDevice.h"
#include "device/DeviceIdentification.h"
#include "device/FirmwareDownload.h"
#include "link/TransportFactory.h"
#include "platform/UserFiles.h"
#include "platform/WebAccess.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

using namespace qv;

Q_DECLARE_METATYPE(qv::IdentificationOutcome)

namespace {

// Lets a plain test function run the confirmation coroutine to its end, so that identity() can be
// read right after the call.
IdentificationOutcome runConfirm(DeviceIdentification &identification)
{
    return qv::test::runTask(identification.deviceConfirm(), 60000);
}

// A device that answers from a table, for model ids no simulator plays.
class ScriptedTransport : public Transport
{
public:
    // The table maps a complete command, semicolon included, to the raw bytes of its answer.
    ScriptedTransport(QString name, QHash<QByteArray, QByteArray> answers)
        : m_name(std::move(name)), m_answers(std::move(answers)) {}

    QString portName() const override { return m_name; }
    LinkError open(OpenMode) override { m_open = true; return {}; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    QString usbProduct() const override { return QStringLiteral("Leonardo"); }
    LinkError configure(const PortSettings &) override { return {}; }
    LinkError setDtr(bool) override { return {}; }
    LinkError discardInput() override { return {}; }
    LinkError write(const char *data, qsizetype size, qsizetype &written) override
    {
        const QByteArray bytes(data, size);
        written = size;
        QMutexLocker lock(&m_mutex);
        // The lookup uses exactly the bytes of one write, so a command split over two writes would
        // find no entry. An unknown command leaves an empty answer, and a new command replaces an
        // answer nobody has read yet.
        m_pending = m_answers.value(bytes);
        return {};
    }
    // Sleeps for 5 ms at most and returns the same result whether or not an answer is pending, so
    // the caller learns about input only from readWaiting. The mutex is not held during the sleep.
    LinkError waitForInput(int ms) override
    {
        QThread::msleep(qMin(ms, 5));
        return {};
    }
    LinkError readWaiting(QByteArray &out) override
    {
        QMutexLocker lock(&m_mutex);
        // The bytes are appended to what the caller already has, then dropped, so an answer is
        // delivered once and later reads add nothing until the next write.
        out += m_pending;
        m_pending.clear();
        return {};
    }

private:
    QString m_name;
    QHash<QByteArray, QByteArray> m_answers;
    // Guards m_pending, which write fills and readWaiting empties.
    QMutex m_mutex;
    QByteArray m_pending;
    bool m_open = false;
};

// A hex file with nothing but its end record. The server hands it out as firmware, and the
// download test compares the stored file with it byte for byte.
const QByteArray image = ":00000001FF\n";

} // namespace

// Each test gets a fresh fixture from init, sets up what the server offers, starts a device, runs
// the confirmation and then compares the identity, the commands the device saw and the requests
// the server saw.
class TestIdentification : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<qv::test::IdentificationFixture> m_fixture;
    // Both pointers refer to members of the fixture, so they are valid only between init and
    // cleanup and own nothing.
    qv::test::LocalVendorServer *m_server = nullptr;
    qv::test::RecordingDelaySource *m_delays = nullptr;

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so server files,
    // recorded requests and recorded waits do not carry over.
    void init()
    {
        m_fixture = std::make_unique<qv::test::IdentificationFixture>();
        QVERIFY(m_fixture->started());
        m_server = &m_fixture->server;
        m_delays = &m_fixture->delays;
        // Version 31 is on offer for these five models, so a test that reports 31 as the latest
        // has a file to download. Tests with another latest version add no firmware file here.
        for (const char *model : {"qv-tarn", "qv-vell", "qv-kiro", "qv-morv", "qv-ravo"}) {
            const QString id = QLatin1String(model);
            m_server->setFile(QStringLiteral("/product/%1/firmware/%2").arg(id, latestFirmwareFileName(id, 31)), image);
        }
    }
    void cleanup()
    {
        // The borrowed pointers are cleared before the fixture that holds their targets is
        // destroyed.
        m_server = nullptr;
        m_delays = nullptr;
        m_fixture.reset();
    }

    void identifiesAndChecksTheFirmware_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("latest");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("needsUpdate");
        QTest::addColumn<QStringList>("commands");
        const QStringList all{"ready;", "version;", "direction;"};
        const QStringList noDirection{"ready;", "version;"};
        // The simulator answers "ready;" in mixed case ("QV-Kiro"): the id is lower-cased.
        QTest::newRow("kiro 30, latest 31") << "qv-kiro" << 30 << 0 << 31 << "std" << true << true << all;
        QTest::newRow("kiro equal to latest") << "qv-kiro" << 31 << 1 << 31 << "flip" << true << false << all;
        // Below the minimum version the run stops asking: "direction;" is never sent, the variant
        // stays "Unknown" and the device is not usable. The next row, one version higher, gets the
        // full set of questions.
        QTest::newRow("kiro 27 below minimum") << "qv-kiro" << 27 << 0 << 27 << "Unknown" << false << false << noDirection;
        QTest::newRow("kiro 28 at minimum") << "qv-kiro" << 28 << 0 << 28 << "std" << true << false << all;
        QTest::newRow("tarn 3 below minimum") << "qv-tarn" << 3 << 1 << 3 << "Unknown" << false << false << noDirection;
        QTest::newRow("vell 4") << "qv-vell" << 4 << 1 << 4 << "flip" << true << false << all;
        // The same direction value is named differently by model: 1 is "lh" and 0 is "rh" here,
        // where the other rows have "flip" and "std".
        QTest::newRow("morv left hand") << "qv-morv" << 10 << 1 << 10 << "lh" << true << false << all;
        QTest::newRow("morv right hand") << "qv-morv" << 10 << 0 << 10 << "rh" << true << false << all;
        QTest::newRow("ravo flip, no minimum") << "qv-ravo" << 1 << 1 << 1 << "flip" << true << false << all;
    }
    void identifiesAndChecksTheFirmware()
    {
        QFETCH(QString, model);
        QFETCH(int, version);
        QFETCH(int, direction);
        QFETCH(int, latest);
        QFETCH(QString, variant);
        QFETCH(bool, usable);
        QFETCH(bool, needsUpdate);
        QFETCH(QStringList, commands);

        // The latest version has to be set before the run, which asks the server for it.
        m_server->setModelLatestVersion(model, latest);
        const QStringList args{"--version", QString::number(version), "--direction", QString::number(direction)};
        qv::test::SimDevice sim(model, args);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));

        DeviceIdentification identification(sim.portName());
        QCOMPARE(runConfirm(identification), IdentificationOutcome::Identified);
        const DeviceIdentity &id = identification.identity();
        QCOMPARE(id.modelId, model);
        QCOMPARE(id.version, QString::number(version));
        QCOMPARE(id.variant, variant);
        // The expected minimum comes from the same table the program offers, so this checks that
        // it is passed on. The rows themselves pin the limit for qv-kiro between 27 and 28.
        QCOMPARE(id.minimumVersion, minimumFirmwareVersion(model));
        QCOMPARE(id.iconPath, QStringLiteral("asset/img/icon/") + model + QStringLiteral(".png"));
        QVERIFY(id.latestKnown);
        QCOMPARE(id.latestVersion, latest);
        QCOMPARE(id.usable, usable);
        QCOMPARE(id.needsUpdate, needsUpdate);

        // A machine too busy to let the simulator answer within the first wait sees "ready;" asked
        // again, as it should be; every other question is asked once.
        QStringList received = sim.receivedCommands();
        int retries = 0;
        // Drops repeated "ready;" entries from the front until one is left. For ready, ready,
        // version, direction it removes one and sets retries to 1.
        while (received.size() > 1 && received.at(0) == QLatin1String("ready;") && received.at(1) == QLatin1String("ready;")) {
            received.removeFirst();
            ++retries;
        }
        // The comparison also covers order, and a repeat of any later question would make it fail.
        QCOMPARE(received, commands);
        // 100 ms after every question and once between version and build.
        QCOMPARE(m_delays->waits.count(100), commands.size() + retries + 1);
        // Only the first request is compared, because a row with newer firmware can add a download
        // request after it.
        QCOMPARE(m_server->requests().value(0), QStringLiteral("/product/%1/update.dat").arg(model));
    }

    void newerFirmwareIsFetchedIntoTheModelsFolder()
    {
        m_server->setModelLatestVersion(QStringLiteral("qv-kiro"), 31);
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "30"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceIdentification identification(sim.portName());
        QCOMPARE(runConfirm(identification), IdentificationOutcome::Identified);
        const QString file = currentFolderPath() + QStringLiteral("/firmware/qv-kiro/QV-Kiro-v31.hex");
        // The run can end while the download is still going on, so the file is waited for while
        // events keep being processed.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 10000);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The content is compared as soon as the file name exists, so a file that showed up before
        // its bytes were written could fail here.
        QCOMPARE(written.readAll(), image);
    }

    void equalVersionsFetchNothing()
    {
        m_server->setModelLatestVersion(QStringLiteral("qv-kiro"), 30);
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "30"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // A download would be started before the run ends.
        IdentificationOptions options;
        int downloads = 0;
        // Counts the call and then passes it on to the real download, so a wrongly started one
        // would also show up in the server's requests and in the folder.
        options.downloadFirmware = [&downloads](QString modelId, int latest) {
            ++downloads;
            return downloadLatestFirmware(modelId, latest);
        };
        DeviceIdentification identification(sim.portName(), options);
        QCOMPARE(runConfirm(identification), IdentificationOutcome::Identified);
        QCOMPARE(downloads, 0);
        // The whole list is compared, so the version lookup has to be the one and only request.
        QCOMPARE(m_server->requests(), QStringList{QStringLiteral("/product/qv-kiro/update.dat")});
        QVERIFY(!QDir(currentFolderPath() + QStringLiteral("/firmware")).exists());
    }

    void withoutTheUpdateFileNothingIsUsable_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("refused") << "refused";
        QTest::newRow("slow beyond the time limit") << "slow";
    }
    void withoutTheUpdateFileNothingIsUsable()
    {
        QFETCH(QString, server);
        m_server->setModelLatestVersion(QStringLiteral("qv-kiro"), 31);
        if (server == QLatin1String("refused"))
            m_server->refuseConnections();
        else
            m_server->setReplyDelayMs(6000);
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "30"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceIdentification identification(sim.portName());
        // Failing to reach the server does not fail the run: the device has answered, so the
        // outcome is still Identified and model, version and variant are filled in.
        QCOMPARE(runConfirm(identification), IdentificationOutcome::Identified);
        const DeviceIdentity &id = identification.identity();
        QCOMPARE(id.modelId, QStringLiteral("qv-kiro"));
        QCOMPARE(id.variant, QStringLiteral("std"));
        QCOMPARE(id.version, QStringLiteral("30"));
        // Version 30 is above the minimum of 28, so the missing latest version alone makes the
        // device unusable here.
        QVERIFY(!id.usable);
        QVERIFY(!id.latestKnown);
        // With no latest version there is nothing to compare 30 with, so no update is announced
        // either.
        QVERIFY(!id.needsUpdate);
    }

    // A version is a non-negative number from a 200 answer only: anything else ends the run
    // normally and counts as no update file, the same as no server.
    void updateFileWithoutAVersionIsNoUpdateFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("maintenance page") << QByteArray("<html>maintenance</html>\n") << 200;
        // The body is well formed and names a version newer than 30, so only the status can cause
        // it to be turned down. The 404 row works the same way.
        QTest::newRow("server error page") << QByteArray("LatestVer31\r\n") << 500;
        QTest::newRow("not found page") << QByteArray("LatestVer31\r\n") << 404;
        // Here the status is good and the text is a number, which leaves the sign as the reason to
        // refuse it.
        QTest::newRow("negative version") << QByteArray("LatestVer-1\r\n") << 200;
    }
    void updateFileWithoutAVersionIsNoUpdateFile()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        m_server->setFile(QStringLiteral("/product/qv-kiro/update.dat"), body, status);
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "30"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceIdentification identification(sim.portName());
        QCOMPARE(runConfirm(identification), IdentificationOutcome::Identified);
        QVERIFY(!identification.identity().latestKnown);
        QVERIFY(!identification.identity().needsUpdate);
        QVERIFY(!identification.identity().usable);
    }

    void modelOutsideTheTables_data()
    {
        QTest::addColumn<QByteArray>("ready");
        QTest::addColumn<QString>("modelId");
        // A slow device's answer is cut at its first byte: "QV-Kiro" arrives as "Q".
        QTest::newRow("first byte of a slow answer") << QByteArray("Q") << "q";
        QTest::newRow("a model this tool does not have") << QByteArray("BIN") << "bin";
        // The id has to match a table entry as a whole: beginning with a known name is not enough.
        QTest::newRow("a known name with more after it") << QByteArray("QV-Kiro?x") << "qv-kiro?x";
        QTest::newRow("a path") << QByteArray("../QV-Kiro") << "../qv-kiro";
    }
    void modelOutsideTheTables()
    {
        QFETCH(QByteArray, ready);
        QFETCH(QString, modelId);
        // The answers end in a carriage return and line feed, which must be gone from the version
        // by the time it is compared with "3".
        const QHash<QByteArray, QByteArray> answers{{"ready;", ready}, {"version;", "3\r\n"}, {"direction;", "0\r\n"}};
        // The factory is a global setting. The table is captured by value, so each transport it
        // makes has its own copy.
        setTransportFactory([answers](const QString &name, LinkError *) -> std::unique_ptr<Transport> {
            return std::make_unique<ScriptedTransport>(name, answers);
        });
        // A failed QCOMPARE returns from the function at once, so the factory is reset by a guard.
        // Without that, later tests would get the scripted device instead of their simulator.
        const auto restore = qScopeGuard([] { setTransportFactory({}); });
        // Were the id looked up on the server, it would find newer firmware there.
        m_server->setModelLatestVersion(modelId, 5);
        m_server->setFile(QStringLiteral("/product/%1/firmware/bin").arg(modelId), image);

        // Any web access would be started before the run ends.
        IdentificationOptions options;
        QStringList webAccess;
        // Both hooks note the call in webAccess and then do the real work, so an attempt is
        // recorded even if it never reaches the server.
        options.fetchText = [&webAccess](QString url) {
            webAccess << url;
            return fetchFirstLine(url);
        };
        options.downloadFirmware = [&webAccess](QString modelId, int latest) {
            webAccess << modelId;
            return downloadLatestFirmware(modelId, latest);
        };
        DeviceIdentification identification(QStringLiteral("/dev/cu.scripted"), options);
        QCOMPARE(runConfirm(identification), IdentificationOutcome::Identified);
        const DeviceIdentity &id = identification.identity();
        QCOMPARE(id.modelId, modelId);
        QCOMPARE(id.version, QStringLiteral("3"));
        // The direction question is still asked for an unknown model, and its answer 0 gives "std"
        // as it does for most known ones.
        QCOMPARE(id.variant, QStringLiteral("std"));
        QVERIFY(!id.knownModel);
        QVERIFY(!id.usable);
        QVERIFY(!id.needsUpdate);
        // Nothing is asked of the server and nothing is stored under the id.
        QCOMPARE(webAccess, QStringList());
        QCOMPARE(m_server->requests(), QStringList());
        QVERIFY(!QDir(currentFolderPath() + QStringLiteral("/firmware")).exists());
    }

    void silentDeviceIsGivenUp()
    {
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--silent"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        IdentificationOptions options;
        options.maxAttempts = 3;
        DeviceIdentification identification(sim.portName(), options);
        QCOMPARE(runConfirm(identification), IdentificationOutcome::Silent);
        // Three attempts mean exactly three questions, with no "version;" after them. The extra
        // parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(sim.receivedCommands(), (QStringList{"ready;", "ready;", "ready;"}));
        QVERIFY(identification.identity().modelId.isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }

    void droppedRunNeverTouchesThePortAgain()
    {
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--silent"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // Stays empty until the run has ended, which is how the test tells a finished run from one
        // still going.
        std::optional<IdentificationOutcome> outcome;
        // The captured reference lives in the lambda object and not in the coroutine, so body and
        // outcome are declared outside the inner block and outlive the run. The pointer is a
        // parameter and is copied into the coroutine.
        auto body = [&outcome](DeviceIdentification *identification) -> QCoro::Task<void> {
            outcome = co_await identification->deviceConfirm();
        };
        {
            DeviceIdentification identification(sim.portName());
            // The task is not kept: the run goes on by itself after its owner is gone.
            QCoro::Task<void> detached = body(&identification);
            // Waits for a second question, so that the identification is destroyed in the middle
            // of its repeated asking and not before the port is in use.
            QTRY_VERIFY_WITH_TIMEOUT(sim.receivedCommands().size() >= 2, 20000);
        } // a refresh drops the card with its identification
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
        // Stopped, not Silent: the run ended because its owner went away, not because it ran out
        // of attempts.
        QCOMPARE(*outcome, IdentificationOutcome::Stopped);
        // The run has ended: whatever it still had queued for the port would come before a marker.
        const qsizetype asked = sim.receivedCommands().size();
        // Any command sent after the count was taken would arrive ahead of the marker and make
        // this number larger than asked.
        QCOMPARE(sim.commandsBeforeMarker().size(), asked);
    }
};

// Runs the tests with a core application and no GUI, which still provides the event loop the
// coroutines need.
QTEST_GUILESS_MAIN(TestIdentification)
#include "test_identification.moc"
