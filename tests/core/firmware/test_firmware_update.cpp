// The firmware update's policy as the screen and qvtool share it: tools first, the backup before
// the device is touched, the question when it fails, and the device's version after the flash.
// The stand-in tools write the image into the simulator's program memory (--firmware), so the
// simulated device comes back running what was written, or not at all when that cannot run.
#include "RecordingDelaySource.h"
#include "RunTask.h"
#include "SimDevice.h"
#include "StandInUpdater.h"

#include "device/FirmwareDownload.h"
#include "firmware/FirmwareUpdate.h"
#include "i18n/Translations.h"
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

using Status = FirmwareUpdateResult::Status;
using Verdict = FirmwareUpdateResult::Verdict;

// What the simulator runs once the stand-in wrote an image holding this.
QByteArray simProgram(int version)
{
    // The simulator reads its version from this text, so version 31 gives "qv-sim-firmware version
    // 31" and a line end. An image without it does not run.
    return "qv-sim-firmware version " + QByteArray::number(version) + "\n";
}

// Creates the folders on the way: section 0 to -2 drops the last part, so "/a/b/c.hex" makes
// "/a/b". A folder that cannot be made shows up as a failed open, and a short write also returns
// false.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The boot loader "appears" after the touch, which reaches no real port.
BootPortSeams fakeBootLoader(QStringList *touched)
{
    // The list of touched ports is the only state: while it is empty one port is listed, and after
    // the touch ttyACM1 joins it, which the search takes for the boot loader. The list belongs to
    // the caller and has to outlive the seams.
    BootPortSeams seams;
    seams.listPorts = [touched] { return touched->isEmpty() ? QStringList{"/dev/ttyACM0"} : QStringList{"/dev/ttyACM0", "/dev/ttyACM1"}; };
    seams.touch = [touched](QString port) -> QCoro::Task<LinkError> {
        touched->append(port);
        co_return LinkError::none();
    };
    return seams;
}

} // namespace

class TestFirmwareUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        // Messages are compared as full English texts, so the result must not depend on the
        // language of the machine.
        Translations::instance().setLocale(AppLocale::en);
    }

    void init()
    {
        // Also clears away the file that the failed backup test puts where the backup folder
        // belongs.
        QDir(currentFolderPath()).removeRecursively();
        const QString archive = m_scratch.path() + QStringLiteral("/updater.zip");
        QVERIFY(writeFile(archive, standInUpdaterArchive()));
        QVERIFY(extractArchive(archive, updaterFolder()).ok);
        qunsetenv("QV_STANDIN_MODE");
        // startDevice() sets this only for a device that can be flashed. Left over from an earlier
        // row, it would let the tool reach a device that is meant to stay unchanged.
        qunsetenv("QV_STANDIN_DEVICE_FIRMWARE");
        // An old entry would make fakeBootLoader() list ttyACM1 before the touch, and the search
        // would then see no new port.
        m_touched.clear();
    }

    void cleanup() { m_sim.reset(); }

    // Only the image's version answered after the flash completes the update.
    void deviceAnswersAfterTheFlash_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("reachesDevice"); // the tool's writing lands in this device
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("flashResult");
        QTest::addColumn<QString>("deviceVersion");
        QTest::addColumn<QString>("message");
        // The device starts with version 30 in all rows, so an answer of 31 or 11 can only come
        // from the image that was written.
        QTest::newRow("back with the new version") << "qv-kiro" << "QV-Kiro-v31.hex" << simProgram(31) << true << int(Status::Completed)
                                                   << int(FlashOutcome::Result::Completed) << "31"
                                                   << "Update completed.\nBack to home and click reload button.";
        QTest::newRow("dfu-util: back with the new version")
            << "qv-ravo" << "QV-Ravo-v11.bin" << simProgram(11) << true << int(Status::Completed) << int(FlashOutcome::Result::Completed)
            << "11" << "Update completed.\nBack to home and click reload button.";
        // The tool reports success but its writing goes nowhere, so the device still answers 30
        // while the image's name says 31.
        QTest::newRow("back with the old version")
            << "qv-kiro" << "QV-Kiro-v31.hex" << simProgram(31) << false << int(Status::FlashFailed) << int(FlashOutcome::Result::OtherVersion)
            << "30" << "Error: The device came back with firmware version 30, not the one written.\nUnplug it, plug it in again and retry the update.";
        // This image lacks the text the simulator looks for, so after the write the device stays
        // silent and its version remains empty.
        QTest::newRow("not back: the image does not run")
            << "qv-kiro" << "QV-Kiro-v31.hex" << QByteArray(":00000001FF\n") << true << int(Status::FlashFailed)
            << int(FlashOutcome::Result::NotBack) << ""
            << "Error: The device did not come back after the update.\nUnplug it, plug it in again and check its version on the home screen.";
    }

    void deviceAnswersAfterTheFlash()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, imageName);
        QFETCH(QByteArray, image);
        QFETCH(bool, reachesDevice);
        QFETCH(int, status);
        QFETCH(int, flashResult);
        QFETCH(QString, deviceVersion);
        QFETCH(QString, message);
        RecordingDelaySource delays;
        QVERIFY(startDevice(modelId, 30, reachesDevice));
        const QString imagePath = firmwareFolder(modelId) + QLatin1Char('/') + imageName;
        QVERIFY(writeFile(imagePath, image));
        FirmwareUpdateRequest request = makeRequest(modelId, imagePath);
        // A backup would send commands of its own, and the check of the exact commands below would
        // no longer hold.
        request.backupFirst = false;
        // Keeps the row with the silent device short; the wait for its return ends at this limit.
        request.flash.comeBackMs = 4 * FlashComeBackPauseMs;

        const FirmwareUpdateResult result = runTask(updateFirmware(request), 60000);
        QCOMPARE(int(result.status), status);
        QCOMPARE(int(result.flash.result), flashResult);
        // A completed update is the only one of these rows with the verdict Done; both failures
        // map to Failed.
        QCOMPARE(int(result.verdict()), int(status == int(Status::Completed) ? Verdict::Done : Verdict::Failed));
        QCOMPARE(result.flash.deviceVersion, deviceVersion);
        QCOMPARE(result.message(), message);
        // Asked which model it is before, and its version after; nothing else reaches its port.
        const QStringList commands = m_sim->receivedCommands();
        QCOMPARE(commands.value(0), QStringLiteral("ready;"));
        // The loop below would pass on an empty list, so at least one version question has to be
        // proved first.
        QVERIFY2(commands.size() >= 2, qPrintable(commands.join(' ')));
        // The version may be asked more than once while the device is coming back, so the number
        // is left open and just the kind of command is checked.
        for (const QString &command : commands.mid(1))
            QCOMPARE(command, QStringLiteral("version;"));
        const QString tool = modelId == QLatin1String("qv-ravo") ? QStringLiteral("dfu-util") : QStringLiteral("avrdude");
        QCOMPARE(recordedCalls(updaterFolder(), tool).size(), 1);
    }

    // A failed backup stops the update unless the user says to flash anyway; another model on
    // the port is never flashed, and is not asked about.
    void failedBackupAsksWhetherToFlash_data()
    {
        QTest::addColumn<QString>("deviceModel");
        QTest::addColumn<int>("answer"); // -1: nobody to ask, 0 no, 1 yes
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("flashes");
        QTest::newRow("answered no") << "qv-vell" << 0 << int(Status::BackupFailed) << int(Verdict::Failed) << 1 << 0;
        // Having nobody to ask counts as a no: the update stops with the same status as a refusal.
        QTest::newRow("nobody to ask") << "qv-vell" << -1 << int(Status::BackupFailed) << int(Verdict::Failed) << 0 << 0;
        QTest::newRow("answered yes") << "qv-vell" << 1 << int(Status::Completed) << int(Verdict::Done) << 1 << 1;
        // The answer is set to yes on purpose. Had the question been asked, the wrong model would
        // have been flashed, so zero questions and zero flashes show that the refusal comes first.
        QTest::newRow("another model answers") << "qv-tarn" << 1 << int(Status::FlashFailed) << int(Verdict::Refused) << 0 << 0;
    }

    void failedBackupAsksWhetherToFlash()
    {
        QFETCH(QString, deviceModel);
        QFETCH(int, answer);
        QFETCH(int, status);
        QFETCH(int, verdict);
        QFETCH(int, questions);
        QFETCH(int, flashes);
        // A channel dump ends by a quiet pause on the line: real waits here.
        setDelaySource(nullptr);
        // The device runs version 5 and the image holds 6, so a 6 at the end proves that the flash
        // really took place.
        QVERIFY(startDevice(deviceModel, 5, true));
        // The backup folder cannot be made (a file stands in its way), as on a full or
        // read-only disk; the device itself is healthy.
        QVERIFY(writeFile(currentFolderPath() + QStringLiteral("/backup/qv-vell"), "in the way"));
        const QString imagePath = firmwareFolder(QStringLiteral("qv-vell")) + QStringLiteral("/QV-Vell-v6.hex");
        QVERIFY(writeFile(imagePath, simProgram(6)));
        // The request is always for qv-vell, whatever model the row puts on the port. backupFirst
        // keeps its default, under which the backup runs.
        const FirmwareUpdateRequest request = makeRequest(QStringLiteral("qv-vell"), imagePath);
        QStringList asked;
        QList<UpdatePhase> phases;
        FirmwareUpdateCalls calls;
        // For -1 the callback stays unset, which is how a caller without a user says that nobody
        // can answer.
        if (answer >= 0) {
            // The lambda is a coroutine that uses its captures, so it must stay alive while it
            // runs; calls holds it until runTask has returned.
            calls.flashWithoutBackup = [&asked, answer](QString reason) -> QCoro::Task<bool> {
                asked << reason;
                co_return answer == 1;
            };
        }
        calls.progress = [&phases](UpdatePhase phase, int) {
            // Progress comes many times within a phase; storing only the changes leaves the plain
            // order of the phases.
            if (phases.isEmpty() || phases.last() != phase)
                phases << phase;
        };

        const FirmwareUpdateResult result = runTask(updateFirmware(request, calls), 120000);
        QCOMPARE(int(result.status), status);
        QCOMPARE(int(result.verdict()), verdict);
        QCOMPARE(int(asked.size()), questions);
        // Holds for all rows, including the one flashed after a yes: the failure stays in the
        // result even when the update completes.
        QVERIFY(!result.backup.ok());
        // The user has to be shown the same reason that the result reports.
        if (questions > 0)
            QCOMPARE(asked.first(), result.backup.message);
        // Marks a device that was flashed without a backup, so a completed update can still tell
        // that none was made.
        QCOMPARE(result.withoutBackup, status == int(Status::Completed));
        QCOMPARE(int(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).size()), flashes);
        if (flashes == 0) {
            // The update never got past the backup: no boot loader phase, and so no touch of the
            // port either.
            QCOMPARE(phases, QList<UpdatePhase>{UpdatePhase::Backup});
            QVERIFY(m_touched.isEmpty());
            QVERIFY(!result.message().isEmpty());
        } else {
            // The full order after a yes. The failed backup is not repeated, and the writing and
            // verifying phases come from the tool's progress.
            QCOMPARE(phases, (QList<UpdatePhase>{UpdatePhase::Backup, UpdatePhase::BootLoader, UpdatePhase::Writing,
                                                 UpdatePhase::Verifying, UpdatePhase::ComingBack}));
            QCOMPARE(result.flash.deviceVersion, QStringLiteral("6"));
        }
    }

    // The screen closed during the backup: its backup stops, and nothing is flashed afterwards.
    void ownerGoneBeforeTheFlashStopsTheUpdate()
    {
        setDelaySource(nullptr);
        QVERIFY(startDevice(QStringLiteral("qv-vell"), 5, true));
        const QString imagePath = firmwareFolder(QStringLiteral("qv-vell")) + QStringLiteral("/QV-Vell-v6.hex");
        QVERIFY(writeFile(imagePath, simProgram(6)));
        // Plays the screen that started the update. It is a plain QObject because nothing but its
        // lifetime matters here.
        auto *owner = new QObject;
        FirmwareUpdateCalls calls;
        calls.owner = owner;
        // The pointer is captured by reference and set to null after the first call, so later
        // backup progress does not touch an object that may be gone.
        calls.progress = [&owner](UpdatePhase phase, int) {
            if (phase == UpdatePhase::Backup && owner) {
                // deleteLater() waits for the event loop, so the owner is still there while this
                // callback runs and disappears during the backup that follows.
                owner->deleteLater();
                owner = nullptr;
            }
        };
        const FirmwareUpdateResult result = runTask(updateFirmware(makeRequest(QStringLiteral("qv-vell"), imagePath), calls), 60000);
        QCOMPARE(int(result.status), int(Status::Stopped));
        QCOMPARE(int(result.verdict()), int(Verdict::Failed));
        // The image and the tools were ready, so without the stop the touch and the flash would
        // have gone ahead.
        QVERIFY(m_touched.isEmpty());
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).isEmpty());
    }

    // Tools that are not ready refuse the update before the device is touched.
    void unreadyToolsRefuseBeforeAnything_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("notRunnable");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("verdict");
        QTest::newRow("missing") << "qv-kiro" << QStringList{"avrdude"} << QStringList{} << int(Status::ToolsMissing) << int(Verdict::Failed);
        QTest::newRow("built for another system")
            << "qv-ravo" << QStringList{} << QStringList{"dfu-util"} << int(Status::ToolsNotRunnable) << int(Verdict::Refused);
        // Both tool lists are empty here, so the refusal can only come from the model itself.
        QTest::newRow("unknown model") << "qv-zeta" << QStringList{} << QStringList{} << int(Status::FlashFailed) << int(Verdict::Refused);
    }

    void unreadyToolsRefuseBeforeAnything()
    {
        QFETCH(QString, modelId);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, notRunnable);
        QFETCH(int, status);
        QFETCH(int, verdict);
        // A healthy qv-kiro in every row, independent of the row's model: it is there to notice
        // any command that should not have been sent.
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // Built by hand instead of by makeRequest(), which would ask for the real state of the
        // tools and overwrite the lists that this test wants to set.
        FirmwareUpdateRequest request;
        request.flash.portName = sim.portName();
        request.flash.modelId = modelId;
        request.flash.imagePath = m_scratch.path() + QStringLiteral("/image.hex");
        request.tools.missing = missing;
        request.tools.notRunnable = notRunnable;
        bool asked = false;
        FirmwareUpdateCalls calls;
        // Any progress at all, of whatever phase, means that the update had already begun its
        // work.
        calls.progress = [&asked](UpdatePhase, int) { asked = true; };
        const FirmwareUpdateResult result = runTask(updateFirmware(request, calls), 30000);
        QCOMPARE(int(result.status), status);
        QCOMPARE(int(result.verdict()), verdict);
        QVERIFY(!asked);
        QVERIFY(!result.message().isEmpty());
        // Tools that cannot run here have a fixed explanation, which must reach the user
        // unchanged.
        if (!notRunnable.isEmpty())
            QCOMPARE(result.message(), updaterNotRunnableLine());
        // No command may have arrived, not even the question which model it is.
        QCOMPARE(sim.commandsBeforeMarker(), QStringList());
    }

private:
    // A simulated `modelId` running `version`; with `flashable`, the stand-in tools write into its
    // program memory.
    bool startDevice(const QString &modelId, int version, bool flashable)
    {
        const QString memory = m_scratch.path() + QStringLiteral("/flash-") + modelId;
        // A file left by an earlier test would hold that test's firmware; removing it lets the
        // device start with the version given here.
        QFile::remove(memory);
        m_sim = std::make_unique<SimDevice>(modelId, QStringList{"--version", QString::number(version), "--firmware", memory});
        if (!m_sim->start()) {
            qWarning("%s", qPrintable(m_sim->errorText()));
            return false;
        }
        // Without the variable the tool still runs and succeeds, but its writing does not land in
        // this device.
        if (flashable)
            qputenv("QV_STANDIN_DEVICE_FIRMWARE", QFile::encodeName(memory));
        return true;
    }

    // Needs startDevice() first, as it takes the port from the running simulator. The seams write
    // into m_touched, which the tests read afterwards.
    FirmwareUpdateRequest makeRequest(const QString &modelId, const QString &image)
    {
        FirmwareUpdateRequest request;
        request.flash.portName = m_sim->portName();
        request.flash.modelId = modelId;
        request.flash.imagePath = image;
        request.flash.updaterFolder = updaterFolder();
        request.flash.seams = fakeBootLoader(&m_touched);
        // Looks up the tools that init() unpacked, so the request carries their real state and not
        // an assumed one.
        request.tools = runTask(prepareFlashTools(modelId), 30000);
        return request;
    }

    std::unique_ptr<SimDevice> m_sim;
    QTemporaryDir m_scratch;
    // Shared with the seams through a pointer: it is both the record of touches and the switch
    // that makes the boot port appear.
    QStringList m_touched;
};

QTEST_GUILESS_MAIN(TestFirmwareUpdate)
#include "test_firmware_update.moc"
