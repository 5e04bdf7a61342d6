// qvtool flash against the local vendor server and the stand-in tools of its updater archive
// (which record their argument lists), and against the device simulator for the boot-port search.
#include "LocalVendorServer.h"
#include "QvtoolRun.h"
#include "SimDevice.h"
#include "StandInUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace qv::test;

namespace {

const QString archivePath = QStringLiteral("/product/updater/updater.zip");

} // namespace

class TestQvtoolFlash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Every path used later lies in this folder. A check that fails in initTestCase keeps all
        // the tests from running.
        QVERIFY(m_scratch.isValid());
        QVERIFY(m_server.start());
        // The device's port must exist; with --model given it is never asked anything.
        QVERIFY2(m_sim.start(), qPrintable(m_sim.errorText()));
        // Served from the start, because init() leaves no unpacked tools behind and each run
        // without system tools has to fetch them again.
        m_server.setFile(archivePath, standInUpdaterArchive());
        // Blanks and quotes in the documents folder and in the image's name.
        m_docs = m_scratch.path() + QStringLiteral("/my docs/it's \"here\"");
        // Only the images folder is made below. The documents folder stays a mere path, so qvtool
        // has to create it.
        m_image = m_scratch.path() + QStringLiteral("/images/QV-Kiro v31 'new'.hex");
        QDir().mkpath(m_scratch.path() + QStringLiteral("/images"));
        QFile image(m_image);
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(":00000001FF\n");
    }

    // Qt Test calls this before each test and each data row. Without it, tools unpacked by an
    // earlier row would be found again, the download line that flashes() expects first would be
    // missing, and the recorded calls of several rows would add up.
    void init() { QDir(m_docs).removeRecursively(); }

    void flashes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("lastErrLine");
        // The device on the port is the model --model names: another one is refused.
        QTest::newRow("avrdude on the given boot port")
            << QStringList{"--port", "PORT", "--model", "qv-kiro", "--boot-port", "/dev/ttyACM3", "--no-backup"} << QString()
            << 0 << "avrdude" << "waiting for the device to come back";
        // No boot port is given for this model: dfu-util finds its device by the USB numbers in
        // its argument list, not by a port name.
        QTest::newRow("dfu-util for Ravo")
            << QStringList{"--port", "PORT", "--model", "qv-ravo", "--no-backup"} << QString() << 0 << "dfu-util"
            << "waiting for the device to come back";
        // On failure the last line on standard error is the tool's own last line, set in by two
        // blanks.
        QTest::newRow("failing avrdude")
            << QStringList{"--port", "PORT", "--model", "qv-tarn", "--boot-port", "/dev/ttyACM3", "--no-backup"} << "fail"
            << 1 << "avrdude" << "  avrdude done.  Thank you.";
        QTest::newRow("failing dfu-util")
            << QStringList{"--port", "PORT", "--model", "qv-ravo", "--no-backup"} << "fail" << 1 << "dfu-util"
            << "  dfu-util: No DFU capable USB device available";
    }

    void flashes()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mode);
        QFETCH(int, exitCode);
        QFETCH(QString, tool);
        QFETCH(QString, lastErrLine);
        // The simulated model is the word after --model, so the device always matches the row: in
        // the first row --model is at index 2 and "qv-kiro" at 3. A row without --model would take
        // its first argument as the model.
        SimDevice sim(args.at(args.indexOf("--model") + 1));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // The search is case sensitive, so "--port" stays as it is. The image is appended only
        // afterwards and its path is not touched by the replacement.
        args.replaceInStrings(QStringLiteral("PORT"), sim.portName());
        const QvtoolRun run = runQvtool(QStringList{"flash"} + args + QStringList{m_image}, {}, environment(mode), 120000);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        const QStringList errLines = run.err.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(errLines.last(), lastErrLine);
        // This first line shows that the tools came from the server, as environment() hides those
        // installed on the machine.
        QCOMPARE(errLines.first(), QStringLiteral("downloading the update tools (try 1 of 3)"));
        if (exitCode == 0) {
            QVERIFY(run.out.contains(QStringLiteral("Update completed. Back to home and click reload button.")));
            // The image's name tells no version: whatever the device answers after the flash.
            QVERIFY2(run.out.contains(QStringLiteral("The device now runs firmware version ")), qPrintable(run.out));
            QVERIFY(run.err.contains(QStringLiteral("progress 100%")));
            // The version question must come last, after the tool has run, as its answer is what
            // the line checked above reports.
            QCOMPARE(sim.receivedCommands().last(), QStringLiteral("version;"));
        }
        else
            QVERIFY2(run.err.contains(QStringLiteral("qvtool flash: Error: The update failed.")), qPrintable(run.err));

        const QString updater = m_docs + QStringLiteral("/qvsettingtool/updater");
        // Each element is one argument as the tool received it. The blanks and quotes in the
        // documents folder and in the image's name must arrive unchanged inside "-C" and
        // "-Uflash", which would break if the command went through a shell unquoted.
        const QStringList expected = tool == QLatin1String("avrdude")
                                         ? QStringList{"-C" + updater + "/avrdude.conf", "-v", "-patmega32u4", "-cavr109",
                                                       "-P/dev/ttyACM3", "-b57600", "-D", "-Uflash:w:" + m_image + ":i"}
                                         : QStringList{"--device", "0x2341:0x0069,:0x0369", "-D", m_image, "-a0", "-Q"};
        // A list with a single element: the tool ran exactly once.
        QCOMPARE(recordedCalls(updater, tool), QList<QStringList>{expected});
    }

    // With the system's own tools on the search path no archive is fetched; they run with the
    // vendor's argument lists, less the "-Q" the distributions' dfu-util refuses, and the line
    // before the run names the tool, its version and where it comes from.
    void systemToolsNeedNoArchive_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("tool");
        QTest::newRow("avrdude") << "qv-kiro" << "avrdude";
        QTest::newRow("dfu-util") << "qv-ravo" << "dfu-util";
    }

    void systemToolsNeedNoArchive()
    {
        QFETCH(QString, model);
        QFETCH(QString, tool);
        QTemporaryDir system;
        // The folder is called bin because the configuration file is expected in etc beside it, as
        // the avrdude arguments below show.
        const QString bin = system.path() + QStringLiteral("/bin");
        QVERIFY(installStandInTools(bin));
        QHash<QString, QString> env = environment(QString());
        env.insert(QStringLiteral("QV_FLASH_TOOLS_PATH"), bin);
        // A device of the model flashed: another one is refused before anything runs.
        SimDevice device(model);
        QVERIFY2(device.start(), qPrintable(device.errorText()));
        // The server is shared and other tests may have downloaded from it already, so only the
        // difference counts.
        const qsizetype requestsBefore = m_server.requests().size();
        const QvtoolRun run = runQvtool({"flash", "--port", device.portName(), "--model", model, "--boot-port", "/dev/ttyACM3",
                                         "--no-backup", m_image},
                                        {}, env, 120000);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(m_server.requests().size(), requestsBefore);
        const QString version = tool == QLatin1String("avrdude") ? QStringLiteral("7.1") : QStringLiteral("0.11");
        // The first placeholder appears twice, which gives "Update tool: avrdude 7.1
        // (BIN/avrdude), installed on this computer", with the bin folder for BIN. All values are
        // put in at one go, so a percent sign in a path is not taken for a placeholder.
        const QString line = QStringLiteral("Update tool: %1 %2 (%3/%1), installed on this computer").arg(tool, version, bin);
        QVERIFY2(run.err.split(QLatin1Char('\n')).contains(line), qPrintable(run.err));
        const QStringList expected = tool == QLatin1String("avrdude")
                                         ? QStringList{"-C" + system.path() + "/etc/avrdude.conf", "-v", "-patmega32u4", "-cavr109",
                                                       "-P/dev/ttyACM3", "-b57600", "-D", "-Uflash:w:" + m_image + ":i"}
                                         : QStringList{"--device", "0x2341:0x0069,:0x0369", "-D", m_image, "-a0"};
        QCOMPARE(recordedCalls(bin, tool), QList<QStringList>{expected});
        QVERIFY(!QFileInfo::exists(m_docs + QStringLiteral("/qvsettingtool/updater/updater.zip")));
    }

    // The real avrdude of this system on a port where no boot loader answers retries for ever:
    // the update is stopped at its time limit and reported as failed with avrdude's own lines.
    void systemAvrdudeOnASilentPortIsStopped()
    {
        const QString avrdude = QStandardPaths::findExecutable(QStringLiteral("avrdude"));
        if (avrdude.isEmpty())
            QSKIP("avrdude is not installed here (scripts/install-deps.sh installs it)");
        QTemporaryDir system;
        QVERIFY(QDir().mkpath(system.path() + QStringLiteral("/bin")));
        // A folder with only this link makes the real avrdude the one found, whatever else lies on
        // the machine's search path.
        QVERIFY(QFile::link(avrdude, system.path() + QStringLiteral("/bin/avrdude")));
        // A pseudo-terminal nobody answers on stands for a boot port without a boot loader.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        // The other end of the pseudo-terminal cannot be opened until it has been granted and
        // unlocked. The master stays open during the whole run, since closing it would hang up the
        // port and avrdude would meet an error instead of silence.
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QString bootPort = QString::fromLocal8Bit(ptsname(master));
        QHash<QString, QString> env = environment(QString());
        env.insert(QStringLiteral("QV_FLASH_TOOLS_PATH"), system.path() + QStringLiteral("/bin"));
        const qsizetype requestsBefore = m_server.requests().size();
        // The limit is in whole seconds, so avrdude gets ten of them before it is stopped.
        const QvtoolRun run = runQvtool({"flash", "--port", m_sim.portName(), "--model", "qv-kiro", "--boot-port", bootPort,
                                         "--no-backup", "--time-limit", "10", m_image},
                                        {}, env, 120000);
        ::close(master);
        // The master is closed before the first check because a failing QVERIFY leaves the
        // function at once.
        QVERIFY2(run.exitCode == 1, qPrintable(run.err));
        QCOMPARE(m_server.requests().size(), requestsBefore);
        QVERIFY2(run.err.contains(QStringLiteral("qvtool flash: Error: The update tool did not finish in time and was stopped.")),
                 qPrintable(run.err));
        // This line is avrdude's own: what it said before it was stopped must reach the user along
        // with the reason for the stop.
        QVERIFY2(run.err.contains(QStringLiteral("programmer is not responding")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Update tool: avrdude ")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    // A tool in the updater folder built for another system is refused before anything runs.
    void foreignUpdaterToolIsRefused()
    {
        // init() has just removed the documents folder, so the updater folder holds only what is
        // put here: the tool this model needs and an empty configuration file.
        const QString updater = m_docs + QStringLiteral("/qvsettingtool/updater");
        QVERIFY(QDir().mkpath(updater));
        QFile tool(updater + QStringLiteral("/avrdude"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write(QByteArray::fromHex("cffaedfe0c000001000000000200000011000000")); // Mach-O
        tool.close();
        // The file may be executed, so the refusal has to come from what it contains.
        QVERIFY(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));
        QFile config(updater + QStringLiteral("/avrdude.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.close();
        const qsizetype requestsBefore = m_server.requests().size();
        const QvtoolRun run = runQvtool({"flash", "--port", m_sim.portName(), "--model", "qv-kiro", "--boot-port", "/dev/ttyACM3",
                                         "--no-backup", m_image},
                                        {}, environment(QString()), 60000);
        // Status 2 means that nothing was started, while a tool that ran and failed gives 1.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.trimmed(), QStringLiteral("qvtool flash: the updater tools are not built for Linux: install avrdude and "
                                                   "dfu-util (sudo apt install avrdude dfu-util)"));
        QCOMPARE(run.out, QString());
        // The foreign tools are not replaced by a new download either.
        QCOMPARE(m_server.requests().size(), requestsBefore);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("line");
        // IMAGE and PORT are filled in by the test. Each row has one mistake, and its message must
        // be all that appears on standard error.
        QTest::newRow("unknown model") << QStringList{"--port", "PORT", "--model", "qv-zeta", "IMAGE"}
                                       << "qvtool flash: unknown model \"qv-zeta\" (models: qv-tarn, qv-vell, qv-kiro, qv-morv, qv-ravo)";
        QTest::newRow("missing image") << QStringList{"--port", "PORT", "--model", "qv-kiro", "/nowhere/x.hex"}
                                       << "qvtool flash: no image file \"/nowhere/x.hex\"";
        QTest::newRow("no port") << QStringList{"--model", "qv-kiro", "IMAGE"} << "qvtool flash: --port NAME is required";
        QTest::newRow("no image") << QStringList{"--port", "PORT"}
                                  << "usage: qvtool flash --port P [--model ID] [--boot-port NAME] [--no-backup] [--time-limit S] IMAGE";
        QTest::newRow("time limit not a number") << QStringList{"--port", "PORT", "--model", "qv-kiro", "--time-limit", "soon", "IMAGE"}
                                                 << "qvtool flash: --time-limit takes whole seconds from 1 to 3600";
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, line);
        // Earlier tests use the same simulator, so its list of commands may not be empty.
        const qsizetype before = m_sim.receivedCommands().size();
        args.replaceInStrings(QStringLiteral("IMAGE"), m_image);
        args.replaceInStrings(QStringLiteral("PORT"), m_sim.portName());
        const QvtoolRun run = runQvtool(QStringList{"flash"} + args, {}, environment(QString()), 60000);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.trimmed(), line);
        // The arguments are checked before any tools are fetched, so not even the folder for them
        // exists.
        QVERIFY(!QDir(m_docs + QStringLiteral("/qvsettingtool/updater")).exists());
        // The simulator is shared: nothing of this row reached it.
        QCOMPARE(m_sim.receivedCommands().mid(before), QStringList());
    }

    void backsUpBeforeFlashing_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("saved, then flashed") << false;
        QTest::newRow("device silent: nothing flashed") << true;
    }

    void backsUpBeforeFlashing()
    {
        QFETCH(bool, silent);
        // A silent simulator has a port that opens but gives no answers, so the backup fails while
        // reading and not while opening.
        SimDevice sim(QStringLiteral("qv-kiro"), silent ? QStringList{"--silent"} : QStringList());
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = runQvtool({"flash", "--port", sim.portName(), "--model", "qv-kiro", "--boot-port", "/dev/ttyACM3", m_image},
                                        {}, environment(QString()), 120000);
        const QString updater = m_docs + QStringLiteral("/qvsettingtool/updater");
        // Backups live apart from the presets.
        const QDir presets(m_docs + QStringLiteral("/qvsettingtool/backup/qv-kiro"));
        if (silent) {
            QCOMPARE(run.exitCode, 1);
            // The cause and the way round it in one line.
            QVERIFY2(run.err.contains(QStringLiteral("qvtool flash: Backup not made: channel A could not be read completely. "
                                                     "Nothing was saved. Nothing was flashed (give --no-backup to update "
                                                     "without a backup)\n")),
                     qPrintable(run.err));
            // Standard input is no terminal here: nobody is asked, and the answer is no.
            QVERIFY2(!run.out.contains(QStringLiteral("Update the firmware anyway?")), qPrintable(run.out));
            QVERIFY(recordedCalls(updater, QStringLiteral("avrdude")).isEmpty());
            // A backup folder that was never made lists as empty too, so this holds whether or not
            // qvtool created it.
            QVERIFY(presets.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList backups = presets.entryList({"backup-*"}, QDir::Dirs);
        // Exactly one backup is expected, and the check also keeps first() below from being called
        // on an empty list.
        QCOMPARE(backups.size(), 1);
        QVERIFY(QFile::exists(presets.filePath(backups.first()) + QStringLiteral("/manifest.json")));
        // Standard output has to begin with the backup's place, so the user learns of it before
        // anything about the update.
        QVERIFY2(run.out.startsWith(QStringLiteral("Backup saved in ") + presets.filePath(backups.first())), qPrintable(run.out));
        // The model has two channels, A and B, and both must be read before the backup counts as
        // made.
        QVERIFY(run.err.contains(QStringLiteral("backup 2/2 channels")));
        QCOMPARE(recordedCalls(updater, QStringLiteral("avrdude")).size(), 1);
    }

    // After the flash the device is asked its version: exit 0 only when it answers with the
    // image's. The stand-in writes the image into the simulator's program memory.
    void reportsTheVersionTheDeviceComesBackWith_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("reachesDevice");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");
        QTest::newRow("the new version") << QByteArray("qv-sim-firmware version 31\n") << true << 0
                                         << "The device now runs firmware version 31.";
        // The tool reports success here too, but the image never reaches the simulator, which goes
        // on answering 30. A successful tool alone is therefore not enough for exit status 0.
        QTest::newRow("the old version") << QByteArray("qv-sim-firmware version 31\n") << false << 1
                                         << "qvtool flash: Error: The device came back with firmware version 30, not the one "
                                            "written. Unplug it, plug it in again and retry the update.";
        // A program the device cannot run: it answers nothing afterwards.
        QTest::newRow("not back") << QByteArray(":00000001FF\n") << true << 1
                                  << "qvtool flash: Error: The device did not come back after the update. Unplug it, plug it "
                                     "in again and check its version on the home screen.";
    }

    void reportsTheVersionTheDeviceComesBackWith()
    {
        QFETCH(QByteArray, image);
        QFETCH(bool, reachesDevice);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        QTemporaryDir memory;
        const QString program = memory.path() + QStringLiteral("/flash");
        SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "30", "--firmware", program});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // The name says v31 in every row, including the one whose content holds no version at all.
        const QString path = m_scratch.path() + QStringLiteral("/images/QV-Kiro-v31.hex");
        QFile file(path);
        // All rows write to the same path, which init() does not clear, so what the previous row
        // left has to be cut off.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(image);
        file.close();
        QHash<QString, QString> env = environment(QString());
        if (reachesDevice)
            env.insert(QStringLiteral("QV_STANDIN_DEVICE_FIRMWARE"), program);
        const QvtoolRun run = runQvtool({"flash", "--port", sim.portName(), "--model", "qv-kiro", "--boot-port", "/dev/ttyACM3",
                                         "--no-backup", path},
                                        {}, env, 120000);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        // Success is told on standard output and failure on standard error. The line must match
        // whole, so a version such as 310 would not pass for 31.
        const QStringList lines = (exitCode == 0 ? run.out : run.err).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(line), qPrintable(run.out + run.err));
        if (exitCode != 0)
            QVERIFY2(!run.out.contains(QStringLiteral("Update completed.")), qPrintable(run.out));
        // Asked which model it is when opened; after the flash only its version.
        QStringList commands = sim.receivedCommands();
        // value() gives an empty string when nothing was received, so the comparison fails cleanly
        // and removeFirst() is never reached with an empty list.
        QCOMPARE(commands.value(0), QStringLiteral("ready;"));
        commands.removeFirst();
        // The loop below would pass on an empty list. The number of questions is left open, as
        // qvtool may ask more than once while it waits for the device.
        QVERIFY(!commands.isEmpty());
        for (const QString &command : commands)
            QCOMPARE(command, QStringLiteral("version;"));
        // The tool ran once in each row: an old version or a silent device must not start a second
        // flash by itself.
        QCOMPARE(recordedCalls(m_docs + QStringLiteral("/qvsettingtool/updater"), QStringLiteral("avrdude")).size(), 1);
    }

    // The model comes from the device; after the touch no boot port appears (a pseudo-terminal
    // has none to offer), so avrdude is never started.
    void noBootPortRunsNothing()
    {
        // This run gives neither --model nor --boot-port, so qvtool has to ask the device for the
        // one and search for the other.
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = runQvtool({"flash", "--port", sim.portName(), "--no-backup", m_image}, {}, environment(QString()), 120000);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("qvtool flash: Error: No boot loader port appeared after restarting the device.")),
                 qPrintable(run.err));
        // Asked which model it is, and again before the update; the touch sends nothing.
        QCOMPARE(sim.receivedCommands(), QStringList({"ready;", "ready;"}));
        QVERIFY(recordedCalls(m_docs + QStringLiteral("/qvsettingtool/updater"), QStringLiteral("avrdude")).isEmpty());
    }

private:
    // Builds the environment anew for each call, because the server's address and the documents
    // folder are known only after initTestCase(). Tests that need other tools or a writable
    // program change their own copy with insert().
    QHash<QString, QString> environment(const QString &mode) const
    {
        // Set but empty: no system tools, whatever this machine has installed.
        return {{QStringLiteral("QV_FLASH_TOOLS_PATH"), QString()},
                {QStringLiteral("QV_DOCUMENTS_DIR"), m_docs},
                {QStringLiteral("QV_VENDOR_BASE_URL"), m_server.baseUrl()},
                {QStringLiteral("QV_STANDIN_MODE"), mode}};
    }

    // Members are destroyed in reverse order, so the folder is removed last, after the simulator
    // and the server are gone.
    QTemporaryDir m_scratch;
    LocalVendorServer m_server;
    // Used by the tests that expect no successful update. The others start a simulator of their
    // own, with the model, version or silence they need.
    SimDevice m_sim{QStringLiteral("qv-kiro")};
    QString m_docs;
    QString m_image;
};

QTEST_GUILESS_MAIN(TestQvtoolFlash)
#include "test_qvtool_flash.moc"
