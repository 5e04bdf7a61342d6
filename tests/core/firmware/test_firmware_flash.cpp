// Firmware updates run against the stand-in tools of the test updater archive, which record
// the argument lists they were started with, and the device simulator, which answers the
// version question after the flash.
#include "RecordingDelaySource.h"
#include "RunTask.h"
#include "SimDevice.h"
#include "StandInUpdater.h"

#include "firmware/FirmwareFlash.h"
#include "firmware/UpdaterTools.h"
#include "platform/ArchiveExtract.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// Stands in for the port list and the touch, and also notes that they were called, so a test can
// prove that a flash used neither. Its seams point back into the object, which must therefore live
// until the flash has ended.
struct Recorder
{
    // Gets one entry per listing, whatever the listing returned; an empty list means the port
    // search never ran.
    QStringList listings;
    QStringList touched;
    QList<QStringList> readings; // port list readings, the first before the touch
    int reads = 0;

    BootPortSeams seams()
    {
        BootPortSeams seams;
        seams.listPorts = [this] {
            listings << QStringLiteral("list");
            // Past the end of the script the last reading repeats, so a script with one reading
            // stands for a system where no new port ever appears.
            return readings.value(qMin<int>(reads++, int(readings.size()) - 1));
        };
        seams.touch = [this](QString port) -> QCoro::Task<LinkError> {
            touched << port;
            co_return LinkError::none();
        };
        return seams;
    }
};

// Fills in what the tests have in common. The boot port, the program, the seams and the time
// limits keep their defaults until a test sets them.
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
    // The variable has to be set before init() asks for the current folder, and the tests then
    // work below the scratch folder instead of the user's own documents.
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        // Blanks and quotes in the documents folder must not break an argument apart.
        qputenv("QV_DOCUMENTS_DIR", QFile::encodeName(m_scratch.path() + QStringLiteral("/my docs/it's \"here\"")));
    }

    // Starts each test from an empty folder. Some tests overwrite or delete a tool, and others
    // compare the whole list of recorded calls, so nothing may be left over from the test before.
    void init()
    {
        QDir(currentFolderPath()).removeRecursively();
        const QString archive = m_scratch.path() + QStringLiteral("/updater.zip");
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(standInUpdaterArchive());
        file.close();
        QVERIFY(extractArchive(archive, updaterFolder()).ok);
        // The blanks and quotes test the argument passing. The name also lacks the "-v31" form
        // that imageVersion() reads, so a flash of this image accepts any version the device
        // answers with.
        m_image = currentFolderPath() + QStringLiteral("/firmware/qv-kiro/QV-Kiro v31 'new'.hex");
        // Opening a file for writing does not create its folder, so the folder has to come first.
        QDir().mkpath(currentFolderPath() + QStringLiteral("/firmware/qv-kiro"));
        QFile image(m_image);
        QVERIFY(image.open(QIODevice::WriteOnly));
        // The failing and hanging tests set this for the whole process; without clearing it, later
        // tests would get failing or hanging tools.
        qunsetenv("QV_STANDIN_MODE");
    }

    // Also runs after a failed check, so a simulator never lives on into the next test.
    void cleanup() { m_sim.reset(); }

    void avrdudeRunsOnTheNewPortWithExactArguments()
    {
        RecordingDelaySource delays;
        const QString port = startDevice(QStringLiteral("qv-kiro"));
        QVERIFY(!port.isEmpty());
        // The first two members are the empty logs. The script then shows the device's port alone
        // before the touch, and ttyACM1 beside it afterwards.
        Recorder ports{{}, {}, {{port}, {port, "/dev/ttyACM1"}}};
        FlashRequest request = makeRequest(port, QStringLiteral("qv-kiro"), m_image, updaterFolder());
        request.seams = ports.seams();
        QList<int> progress;
        QStringList steps;
        const FlashOutcome outcome = runTask(
            flashFirmware(request, [&](int percent) { progress << percent; }, [&](QString step) { steps << step; }), 30000);

        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.completeUpdate"));
        // The three steps in the order they have to be reported: finding the boot loader, running
        // the tool, waiting for the device.
        QCOMPARE(steps, (QStringList{"search", "flash", "comeback"}));
        // The model check before, the version after; nothing else goes to the device's port.
        QCOMPARE(m_sim->receivedCommands(), (QStringList{"ready;", "version;"}));
        QCOMPARE(ports.touched, QStringList{port});
        const QString updater = updaterFolder();
        // The -P argument carries the port found by the search, not the port the device had
        // before. The image path with its blanks and quotes has to stay inside a single argument.
        const QStringList expected{"-C" + updater + "/avrdude.conf", "-v", "-patmega32u4", "-cavr109", "-P/dev/ttyACM1",
                                   "-b57600", "-D", "-Uflash:w:" + m_image + ":i"};
        // The whole list of calls is compared, so a second run of the tool would fail here as well
        // as a changed argument.
        QCOMPARE(recordedCalls(updater, QStringLiteral("avrdude")), QList<QStringList>{expected});
        QVERIFY(recordedCalls(updater, QStringLiteral("dfu-util")).isEmpty());
        QVERIFY(!progress.isEmpty());
        // The callback's last value and the result's own percentage are checked apart, because a
        // screen relies on the first and the outcome on the second.
        QCOMPARE(progress.last(), 100);
        QCOMPARE(outcome.run.percent, 100);
    }

    void ravoRunsDfuUtilAloneWithoutTouchOrListing()
    {
        RecordingDelaySource delays;
        // The script is there only so that an unwanted listing would have something to return; the
        // checks below expect that it is never read.
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}}};
        // No file is created at this path. The test looks at how the path reaches the tool, not at
        // what the image holds.
        const QString image = currentFolderPath() + QStringLiteral("/firmware/qv-ravo/QV-Ravo v3.bin");
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-ravo"), image, updaterFolder());
        request.seams = ports.seams();
        // A short limit keeps the wait for a device that never returns bounded; four pauses of
        // time show up below as three recorded waits.
        request.comeBackMs = 4 * FlashComeBackPauseMs;
        int last = 0;
        const FlashOutcome outcome = runTask(flashFirmware(request, [&](int percent) { last = percent; }), 30000);

        // The tool succeeded, but no device ever answered on the port: that is no completed update.
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::NotBack));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.notBack"));
        QVERIFY(outcome.deviceVersion.isEmpty());
        // This model's update needs no serial boot port, so neither the touch nor the port list
        // may be used.
        QVERIFY(ports.touched.isEmpty());
        QVERIFY(ports.listings.isEmpty());
        // The device check's pause (its "ready;" found no port: a board already in its boot
        // loader has none, which does not stop an update), then the bounded wait for its return.
        QCOMPARE(delays.waits, (QList<int>{100, FlashComeBackPauseMs, FlashComeBackPauseMs, FlashComeBackPauseMs}));
        const QStringList expected{"--device", "0x2341:0x0069,:0x0369", "-D", image, "-a0", "-Q"};
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("dfu-util")), QList<QStringList>{expected});
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).isEmpty());
        // The tool reached 100 percent even though the update as a whole did not complete;
        // progress alone does not prove success.
        QCOMPARE(last, 100);
    }

    // The system's tools take the same argument lists, with their own avrdude.conf, except that
    // the distributions' dfu-util refuses the vendor build's "-Q".
    void systemToolsRunWithTheirOwnArguments_data()
    {
        // One model for each tool, so both argument lists are covered.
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
        // The tools go into a bin folder because the configuration file is expected beside it,
        // under etc, as the expected -C argument shows.
        const QString bin = system.path() + QStringLiteral("/bin");
        QVERIFY(installStandInTools(bin));
        RecordingDelaySource delays;
        const QString port = startDevice(modelId);
        QVERIFY(!port.isEmpty());
        FlashRequest request = makeRequest(port, modelId, m_image, updaterFolder());
        // With the boot port given, no touch or search happens, so this request needs no seams.
        request.bootPort = QStringLiteral("/dev/ttyACM1");
        request.program = systemFlashProgram(flashToolFor(modelId), {bin});
        QCOMPARE(request.program.path, bin + QLatin1Char('/') + tool);
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        // The -Q at the end of the updater's own dfu-util call is absent here, and -C points at
        // the system's configuration. The remaining arguments are the same as for the updater's
        // tools.
        const QStringList expected = tool == QLatin1String("avrdude")
                                         ? QStringList{"-C" + system.path() + "/etc/avrdude.conf", "-v", "-patmega32u4", "-cavr109",
                                                       "-P/dev/ttyACM1", "-b57600", "-D", "-Uflash:w:" + m_image + ":i"}
                                         : QStringList{"--device", "0x2341:0x0069,:0x0369", "-D", m_image, "-a0"};
        QCOMPARE(recordedCalls(bin, tool), QList<QStringList>{expected});
        // The updater folder holds a tool of the same name, so this proves that the chosen program
        // ran in place of that one.
        QVERIFY(recordedCalls(updaterFolder(), tool).isEmpty());
    }

    // A foreign build that reaches the run anyway is not started.
    void foreignProgramIsNotStarted()
    {
        // Truncating keeps the file's place and name but swaps its content, so the tool is found
        // and then refused for what it contains. The next init() unpacks a good copy again.
        QFile tool(updaterFolder() + QStringLiteral("/dfu-util"));
        QVERIFY(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tool.write(QByteArray::fromHex("cffaedfe0c000001000000000200000011000000"));
        tool.close();
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-ravo"), m_image, updaterFolder());
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.run.end), int(ToolRunResult::End::FailedToStart));
        // The start error has to name the reason, as a bare failure to start would look the same
        // as a missing file.
        QVERIFY2(outcome.run.startError.contains(QStringLiteral("not built for this system")), qPrintable(outcome.run.startError));
    }

    void noNewPortAndNoEarlierOneRunsNothing()
    {
        RecordingDelaySource delays;
        // One reading that repeats: the device's own port is there before and after the touch, so
        // it never counts as new.
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}}};
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-tarn"), m_image, updaterFolder());
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        // With no earlier boot port in the request there is nothing to fall back on, and the flash
        // ends before a tool is started.
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::NoBootPort));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.noBootPort"));
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).isEmpty());
    }

    // Same script as above with one difference: the request remembers a boot port from an earlier
    // update. The search finds nothing new and falls back on it, and the outcome hands the port
    // back to the caller.
    void noNewPortReusesTheEarlierOne()
    {
        RecordingDelaySource delays;
        const QString port = startDevice(QStringLiteral("qv-morv"));
        QVERIFY(!port.isEmpty());
        Recorder ports{{}, {}, {{port}}};
        FlashRequest request = makeRequest(port, QStringLiteral("qv-morv"), m_image, updaterFolder(), QStringLiteral("/dev/ttyACM4"));
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        QCOMPARE(outcome.bootPort, QStringLiteral("/dev/ttyACM4"));
        // The port is the fifth argument, index 4. value() gives an empty string when there was no
        // call, so the comparison fails cleanly instead of reading past the end.
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).value(0).value(4), QStringLiteral("-P/dev/ttyACM4"));
    }

    void givenBootPortSkipsTouchAndSearch()
    {
        RecordingDelaySource delays;
        const QString port = startDevice(QStringLiteral("qv-vell"));
        QVERIFY(!port.isEmpty());
        Recorder ports{{}, {}, {{port}}};
        FlashRequest request = makeRequest(port, QStringLiteral("qv-vell"), m_image, updaterFolder());
        // Neither the simulator's port nor anything in the script, so it can have come from
        // nowhere but the request.
        request.bootPort = QStringLiteral("/dev/ttyACM7");
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::Completed));
        // A given boot port skips the model check: the version question is all the port gets.
        QCOMPARE(m_sim->receivedCommands(), QStringList{"version;"});
        QVERIFY(ports.touched.isEmpty());
        QVERIFY(ports.listings.isEmpty());
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).value(0).value(4), QStringLiteral("-P/dev/ttyACM7"));
    }

    // Only an answer with the image's version completes the update; an image whose name tells
    // no version takes whatever version the device answers with.
    void deviceVersionDecidesTheOutcome_data()
    {
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<int>("deviceVersion");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("messageKey");
        QTest::newRow("the image's version") << "QV-Kiro-v31.hex" << 31 << int(FlashOutcome::Result::Completed)
                                             << "firm.completeUpdate";
        QTest::newRow("another version") << "QV-Kiro-v31.hex" << 30 << int(FlashOutcome::Result::OtherVersion)
                                         << "firm.otherVersion";
        QTest::newRow("a name without version") << "QV-Kiro v31 'new'.hex" << 30 << int(FlashOutcome::Result::Completed)
                                                << "firm.completeUpdate";
    }

    void deviceVersionDecidesTheOutcome()
    {
        QFETCH(QString, imageName);
        QFETCH(int, deviceVersion);
        QFETCH(int, result);
        QFETCH(QString, messageKey);
        const QString image = currentFolderPath() + QStringLiteral("/firmware/qv-kiro/") + imageName;
        // init() makes a single image under another name, so each row needs its own file. It stays
        // empty, since the version comes from the name and not from the content.
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        RecordingDelaySource delays;
        // The tool does not change what this device runs, so the version given here is the one it
        // answers after the flash.
        const QString port = startDevice(QStringLiteral("qv-kiro"), deviceVersion);
        QVERIFY(!port.isEmpty());
        Recorder ports{{}, {}, {{port}, {port, "/dev/ttyACM1"}}};
        FlashRequest request = makeRequest(port, QStringLiteral("qv-kiro"), image, updaterFolder());
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), result);
        QCOMPARE(outcome.messageKey(), messageKey);
        // The answer is reported in the mismatch row too, where the message needs it.
        QCOMPARE(outcome.deviceVersion, QString::number(deviceVersion));
        QCOMPARE(m_sim->receivedCommands(), (QStringList{"ready;", "version;"}));
        // An unexpected version does not lead to a second attempt.
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).size(), 1);
    }

    void imageVersionFollowsTheModelsFileNames_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("version"); // -1: none
        // The folder is ignored, blanks included, and only the file name is matched.
        QTest::newRow("kiro") << "qv-kiro" << "/a b/QV-Kiro-v31.hex" << 31;
        QTest::newRow("ravo") << "qv-ravo" << "QV-Ravo-v4.bin" << 4;
        // The suffix belongs to the model's pattern: .hex fits qv-kiro here, while qv-ravo above
        // takes .bin.
        QTest::newRow("other suffix") << "qv-kiro" << "QV-Kiro-v31.bin" << -1;
        QTest::newRow("other model") << "qv-kiro" << "QV-Tarn-v9.hex" << -1;
        QTest::newRow("no number") << "qv-kiro" << "QV-Kiro-v.hex" << -1;
        // The part after "-v" has to be digits throughout; "3a" gives no version rather than 3.
        QTest::newRow("not only digits") << "qv-kiro" << "QV-Kiro-v3a.hex" << -1;
        // A lenient number parser would take "-3" as a valid number, so the sign has a row of its
        // own.
        QTest::newRow("sign") << "qv-kiro" << "QV-Kiro-v-3.hex" << -1;
        QTest::newRow("unknown model") << "qv-zeta" << "QV-Zeta-v1.hex" << -1;
    }

    void imageVersionFollowsTheModelsFileNames()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, path);
        QFETCH(int, version);
        // A missing version becomes -1, which no valid name can produce, since signs are refused.
        QCOMPARE(imageVersion(modelId, path).value_or(-1), version);
    }

    // avrdude's overall progress: writing is its first half, verifying its second.
    void phaseCarriesTheToolsOwnPercentage_data()
    {
        // Enums travel through the columns as int and are cast back in the test.
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("overall");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("percent");
        const int avrdude = int(FlashTool::Avrdude);
        const int writing = int(FlashPhase::Writing);
        const int verifying = int(FlashPhase::Verifying);
        QTest::newRow("avrdude start") << avrdude << 0 << writing << 0;
        // Each half is stretched to a full 0 to 100: an overall 20 of the first 50 is 40 percent
        // of the writing.
        QTest::newRow("avrdude writing") << avrdude << 20 << writing << 40;
        // The boundary belongs to the writing: 50 shows as writing at 100, not as verifying at 0.
        QTest::newRow("avrdude written") << avrdude << 50 << writing << 100;
        // Past the half the count starts again: 76 - 50 = 26, and 26 * 2 = 52 percent.
        QTest::newRow("avrdude verifying") << avrdude << 76 << verifying << 52;
        QTest::newRow("avrdude verified") << avrdude << 100 << verifying << 100;
        // dfu-util has one phase here, so its number passes through unchanged.
        QTest::newRow("dfu-util") << int(FlashTool::DfuUtil) << 60 << writing << 60;
        QTest::newRow("dfu-util done") << int(FlashTool::DfuUtil) << 100 << writing << 100;
    }

    void phaseCarriesTheToolsOwnPercentage()
    {
        QFETCH(int, tool);
        QFETCH(int, overall);
        QFETCH(int, phase);
        QFETCH(int, percent);
        const FlashPhasePercent shown = flashPhaseFor(FlashTool(tool), overall);
        QCOMPARE(int(shown.phase), phase);
        QCOMPARE(shown.percent, percent);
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
        // qv-kiro needs this script to find a boot port and get as far as its tool; qv-ravo runs
        // without reading it.
        Recorder ports{{}, {}, {{"/dev/ttyACM0"}, {"/dev/ttyACM0", "/dev/ttyACM1"}}};
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), modelId, m_image, updaterFolder());
        request.seams = ports.seams();
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::ToolFailed));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.toolFailed"));
        QVERIFY(outcome.run.exitCode != 0);
        // contains() on a string list compares complete entries, so the complaint must be kept as
        // a line of its own. On failure the kept lines are printed.
        QVERIFY2(outcome.run.lastLines.contains(complaint), qPrintable(outcome.run.lastLines.join('\n')));
    }

    void toolPastItsTimeLimitIsStopped()
    {
        qputenv("QV_STANDIN_MODE", "hang");
        RecordingDelaySource delays;
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-kiro"), m_image, updaterFolder());
        request.bootPort = QStringLiteral("/dev/ttyACM1");
        // The limit is for a real process that never ends by itself. It has to stay well below the
        // 30 seconds given to runTask, or the test would end before the flash does.
        request.timeLimitMs = 1500;
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.result), int(FlashOutcome::Result::ToolFailed));
        QCOMPARE(int(outcome.run.end), int(ToolRunResult::End::TimedOut));
        // Both a failing and a stopped tool count as ToolFailed; run.end is what separates their
        // messages.
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.toolTimedOut"));
        // What the tool printed before it was stopped must still be kept, as it is the only hint
        // at the cause.
        QVERIFY(outcome.run.lastLines.contains(QStringLiteral("avrdude: butterfly_recv(): programmer is not responding")));
    }

    void missingToolCannotStart()
    {
        // Removed after init() unpacked the tools, so the folder is complete except for this one
        // program.
        QFile::remove(updaterFolder() + QStringLiteral("/dfu-util"));
        FlashRequest request = makeRequest(QStringLiteral("/dev/ttyACM0"), QStringLiteral("qv-ravo"), m_image, updaterFolder());
        const FlashOutcome outcome = runTask(flashFirmware(request), 30000);
        QCOMPARE(int(outcome.run.end), int(ToolRunResult::End::FailedToStart));
        QCOMPARE(outcome.messageKey(), QStringLiteral("firm.toolNotStarted"));
    }

    // Without a known model there is no way to choose a tool, so both logs are checked. The model
    // is refused although port, image and tools are all given.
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
    // A simulated device of `modelId` for this test; its port name, "" when it did not start.
    QString startDevice(const QString &modelId, int version = -1)
    {
        // A negative version passes no option at all and leaves the simulator at its own default.
        const QStringList args = version < 0 ? QStringList{} : QStringList{"--version", QString::number(version)};
        m_sim = std::make_unique<SimDevice>(modelId, args);
        // The reason goes to the test log, because callers see just an empty port name and stop at
        // their QVERIFY.
        if (!m_sim->start()) {
            qWarning("%s", qPrintable(m_sim->errorText()));
            return QString();
        }
        return m_sim->portName();
    }

    // Kept as a member so the device goes on running after startDevice() returns and can answer
    // the version question after the flash.
    std::unique_ptr<SimDevice> m_sim;
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_scratch;
    QString m_image;
};

QTEST_GUILESS_MAIN(TestFirmwareFlash)
#include "test_firmware_flash.moc"
