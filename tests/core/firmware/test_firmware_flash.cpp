// Firmware updates run against the stand-in tools of the test updater archive, which record
// the argument lists they were started with.
#include "RecordingDelaySource.h"
#include "RunTask.h"
#include "StandInUpdater.h"

#include "firmware/FirmwareFlash.h"
#include "firmware/UpdaterTools.h"
#include "platform/ArchiveExtract.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

struct Recorder
{
    QStringList listings;
    QStringList touched;
    QList<QStringList> readings; // port list readings, the first before the touch
    int reads = 0;

    BootPortSeams seams()
    {
        BootPortSeams seams;
        seams.listPorts = [this] {
            listings << QStringLiteral("list");
            return readings.value(qMin<int>(reads++, int(readings.size()) - 1));
        };
        seams.touch = [this](QString port) -> QCoro::Task<LinkError> {
            touched << port;
            co_return LinkError::none();
        };
        return seams;
    }
};

FlashRequest makeRequest(const QString &port, const QString &modelId, const QString &image, const QString &updater,
                         const QString &earlier = QString())
{
    FlashRequest request;
    request.portName = port;
    request.modelId = modelId;
    request.imagePath = image;
    request.updaterFolder = updater;
    request.earlierBootPort = earlier;
    return request;
}

} // namespace

class TestFirmwareFlash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        // Blanks and quotes in the documents folder must not break an argument apart.
        qputenv("QV_DOCUMENTS_DIR", QFile::encodeName(m_scratch.path() + QStringLiteral("/my docs/it's \"here\"")));
    }

    void init()
    {
        QDir(currentFolderPath()).removeRecursively();
        const QString archive = m_scratch.path() + QStringLiteral("/updater.zip");
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(standInUpdaterArchive());
        file.close();
        QVERIFY(extractArchive(archive, updaterFolder()).ok);
        m_image = currentFolderPath() + QStringLiteral("/firmware/qv-kiro/QV-Kiro v31 'new'.hex");
        QDir().mkpath(currentFolderPath() + QStringLiteral("/firmware/qv-kiro"));
        QFile image(m_image);
        QVERIFY(image.open(QIODevice::WriteOnly));
        qunsetenv("QV_STANDIN_MODE");
    }

    void avrdudeRunsOnTheNewPortWithExactArguments()
    {
        RecordingDelaySource delays;
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}, {"/dev/ttyACM0", "/dev/ttyACM1"}}};
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-kiro"), m_image, updaterFolder());
        request.seams = ports.seams();
        QList<int> progress;
        const FlashOutcome outcome = runTask(flashFirmware(request, [&](int percent) { progress << percent; }), 30000);

        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.completeUpdate"));
        QCOMPARE(ports.touched, QStringList{"/dev/ttyACM0"});
        const QString updater = updaterFolder();
        const QStringList expected{"-C" + updater + "/avrdude.conf", "-v", "-patmega32u4", "-cavr109", "-P/dev/ttyACM1",
                                   "-b57600", "-D", "-Uflash:w:" + m_image + ":i"};
        QCOMPARE(recordedCalls(updater, QStringLiteral("avrdude")), QList<QStringList>{expected});
        QVERIFY(recordedCalls(updater, QStringLiteral("dfu-util")).isEmpty());
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 100);
        QCOMPARE(outcome.run.percent, 100);
    }

    void ravoRunsDfuUtilAloneWithoutTouchOrListing()
    {
        RecordingDelaySource delays;
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}}};
        const QString image = currentFolderPath() + QStringLiteral("/firmware/qv-ravo/QV-Ravo v3.bin");
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-ravo"), image, updaterFolder());
        request.seams = ports.seams();
        int last = 0;
        const FlashOutcome outcome = runTask(flashFirmware(request, [&](int percent) { last = percent; }), 30000);

        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        QVERIFY(ports.touched.isEmpty());
        QVERIFY(ports.listings.isEmpty());
        // Only the device check's pause: its "ready;" found no port (a board already in its boot
        // loader has none), which does not stop an update.
        QCOMPARE(delays.waits, QList<int>{100});
        const QStringList expected{"--device", "0x2341:0x0069,:0x0369", "-D", image, "-a0", "-Q"};
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("dfu-util")), QList<QStringList>{expected});
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).isEmpty());
        QCOMPARE(last, 100);
    }

    // The system's tools take the same argument lists, with their own avrdude.conf, except that
    // the distributions' dfu-util refuses the vendor build's "-Q".
    void systemToolsRunWithTheirOwnArguments_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("tool");
        QTest::newRow("avrdude") << "qv-kiro" << "avrdude";
        QTest::newRow("dfu-util") << "qv-ravo" << "dfu-util";
    }

    void systemToolsRunWithTheirOwnArguments()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, tool);
        QTemporaryDir system;
        const QString bin = system.path() + QStringLiteral("/bin");
        QVERIFY(installStandInTools(bin));
        RecordingDelaySource delays;
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), modelId, m_image, updaterFolder());
        request.bootPort = QStringLiteral("/dev/ttyACM1");
        request.program = systemFlashProgram(flashToolFor(modelId), {bin});
        QCOMPARE(request.program.path, bin + QLatin1Char('/') + tool);
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        const QStringList expected = tool == QLatin1String("avrdude")
                                         ? QStringList{"-C" + system.path() + "/etc/avrdude.conf", "-v", "-patmega32u4", "-cavr109",
                                                       "-P/dev/ttyACM1", "-b57600", "-D", "-Uflash:w:" + m_image + ":i"}
                                         : QStringList{"--device", "0x2341:0x0069,:0x0369", "-D", m_image, "-a0"};
        QCOMPARE(recordedCalls(bin, tool), QList<QStringList>{expected});
        QVERIFY(recordedCalls(updaterFolder(), tool).isEmpty());
    }

    // A foreign build that reaches the run anyway is not started.
    void foreignProgramIsNotStarted()
    {
        QFile tool(updaterFolder() + QStringLiteral("/dfu-util"));
        QVERIFY(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tool.write(QByteArray::fromHex("cffaedfe0c000001000000000200000011000000"));
        tool.close();
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-ravo"), m_image, updaterFolder());
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.run.end), int(ToolRunResult::End::FailedToStart));
        QVERIFY2(outcome.run.startError.contains(QStringLiteral("not built for this system")), qPrintable(outcome.run.startError));
    }

    void noNewPortAndNoEarlierOneRunsNothing()
    {
        RecordingDelaySource delays;
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}}};
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-tarn"), m_image, updaterFolder());
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::NoBootPort));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.noBootPort"));
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).isEmpty());
    }

    void noNewPortReusesTheEarlierOne()
    {
        RecordingDelaySource delays;
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}}};
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-morv"), m_image, updaterFolder(),
                             QStringLiteral("/dev/ttyACM4"));
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        QCOMPARE(outcome.bootPort, QStringLiteral("/dev/ttyACM4"));
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).value(0).value(4), QStringLiteral("-P/dev/ttyACM4"));
    }

    void givenBootPortSkipsTouchAndSearch()
    {
        RecordingDelaySource delays;
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}}};
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-vell"), m_image, updaterFolder());
        request.bootPort = QStringLiteral("/dev/ttyACM7");
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        QVERIFY(ports.touched.isEmpty());
        QVERIFY(ports.listings.isEmpty());
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).value(0).value(4), QStringLiteral("-P/dev/ttyACM7"));
    }

    void failingToolIsAFailureWithItsLastLines_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("avrdude") << "qv-kiro" << "avrdude: error: programmer did not respond to command: leave prog mode";
        QTest::newRow("dfu-util") << "qv-ravo" << "dfu-util: No DFU capable USB device available";
    }

    void failingToolIsAFailureWithItsLastLines()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, complaint);
        qputenv("QV_STANDIN_MODE", "fail");
        RecordingDelaySource delays;
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}, {"/dev/ttyACM0", "/dev/ttyACM1"}}};
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), modelId, m_image, updaterFolder());
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::ToolFailed));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.toolFailed"));
        QVERIFY(outcome.run.exitCode != 0);
        QVERIFY2(outcome.run.lastLines.contains(complaint), qPrintable(outcome.run.lastLines.join('\n')));
    }

    void toolPastItsTimeLimitIsStopped()
    {
        qputenv("QV_STANDIN_MODE", "hang");
        RecordingDelaySource delays;
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-kiro"), m_image, updaterFolder());
        request.bootPort = QStringLiteral("/dev/ttyACM1");
        request.timeLimitMs = 1500;
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::ToolFailed));
        QCOMPARE(int(outcome.run.end), int(ToolRunResult::End::TimedOut));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.toolTimedOut"));
        QVERIFY(outcome.run.lastLines.contains(QStringLiteral("avrdude: butterfly_recv(): programmer is not responding")));
    }

    void missingToolCannotStart()
    {
        QFile::remove(updaterFolder() + QStringLiteral("/dfu-util"));
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-ravo"), m_image, updaterFolder());
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.run.end), int(ToolRunResult::End::FailedToStart));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.toolNotStarted"));
    }

    void unknownModelRunsNothing()
    {
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-zeta"), m_image, updaterFolder());
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::UnknownModel));
        QCOMPARE(outcome.messageKey(), QStringLiteral("main2.writeError"));
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).isEmpty());
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("dfu-util")).isEmpty());
    }

private:
    QTemporaryDir m_scratch;
    QString m_image;
};

QTEST_GUILESS_MAIN(TestFirmwareFlash)
#include "test_firmware_flash.moc"
