// Whole-device backup and restore against the device simulator.
#include "SettingsTestSupport.h"

#include "settings/BackupManifest.h"
#include "settings/DeviceBackup.h"
#include "settings/PresetFile.h"
#include "settings/SnapshotStore.h"
#include "platform/UserFiles.h"
#include "link/SerialOps.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

const ModelDescription &model(const QString &id)
{
    return *ModelCatalog::find(id);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A simulator memory file in the simulator's own folder.
QStringList memoryArgs(const QTemporaryDir &dir, const QString &json)
{
    const QString path = dir.filePath(QStringLiteral("memory.json"));
    writeFile(path, json.toUtf8());
    return {QStringLiteral("--memory"), path};
}

// Every command the device got so far, without guessing how long it takes to log them: exchanges
// on one port go out in order, so once a marker sent now has arrived, so has everything before it.
QStringList commandsSoFar(const SimDevice &sim)
{
    const QString marker = QStringLiteral("marker;");
    if (!QCoro::waitFor(SerialWrite(sim.portName(), marker)))
        return {QStringLiteral("(the marker could not be sent)")};
    if (!QTest::qWaitFor([&] { return sim.receivedCommands().contains(marker); }, 10000))
        return {QStringLiteral("(the marker did not arrive)")};
    const QStringList commands = sim.receivedCommands();
    return commands.mid(0, commands.lastIndexOf(marker));
}

// What a fresh read of every channel of the device shows, as preset texts.
QStringList presetsOnDevice(const ModelDescription &description, const QString &port)
{
    QStringList texts;
    for (const QString &channel : description.channels) {
        SettingsModel settings(description, port);
        QCoro::waitFor(settings.changeChannel(channel));
        texts << settings.composePreset();
    }
    return texts;
}

// A backup folder of the model that passes every check: every slot empty, every parameter 0.
void writeValidBackup(const QString &folder, const ModelDescription &description)
{
    BackupManifest manifest;
    manifest.modelId = description.id;
    manifest.variant = QStringLiteral("std");
    manifest.channels = description.channels;
    writeFile(folder + "/" + BackupManifest::FileName, manifest.toJson());
    QList<QPair<QString, QString>> keys;
    for (const QString &slot : description.functions)
        keys.append({slot, QString()});
    QList<QPair<QString, int>> params;
    for (const QString &key : description.presetOrder)
        params.append({key, 0});
    for (const QString &channel : description.channels)
        writeFile(folder + "/" + BackupManifest::channelFileName(channel), PresetFile::compose(description.id, keys, params).toUtf8());
}

} // namespace

class TestDeviceBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Back up a configured device, restore onto a fresh one: every channel reads back as it was
    // saved, the keyboard layout of the backup (and Ravo's release time) goes first.
    void backupThenRestore_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QStringList>("firstWrites"); // the restore's writes before the first key
        QTest::addColumn<QVariantMap>("sharedCells"); // the manifest's other device-wide values
        // The LED condition 3 and channel A's colour green go out on channel A; channel B's
        // colour (blue) is written once channel B is shown, as its control is.
        QTest::newRow("kiro, layout 2, LEDs") << "qv-kiro"
                                              << R"({"240": 97, "290": 129, "540": 130, "100": 49, "296": 7, "298": 2,
                                                     "142": 5, "907": 2, "901": 3, "905": 0, "906": 0})"
                                              << QStringList{"9072;", "9013;", "9050;"}
                                              << QVariantMap{{"led", 3}, {"ledA", 1}, {"ledB", 0}};
        QTest::newRow("ravo, release time 40") << "qv-ravo"
                                               << R"({"1641": 97, "2641": 129, "1600": 42, "6600": 1, "0400": 2,
                                                      "0005": 40, "1000": 30})"
                                               << QStringList{"000540;"} << QVariantMap();
        QTest::newRow("vell, nothing device-wide") << "qv-vell" << R"({"104": 121, "154": 129, "142": 7})" << QStringList()
                                                   << QVariantMap();
    }
    void backupThenRestore()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, memory);
        QFETCH(QStringList, firstWrites);
        QFETCH(QVariantMap, sharedCells);
        const ModelDescription &description = model(modelId);
        SimPaceDelaySource delays;
        QTemporaryDir work;
        const QString folder = work.filePath("nested/kiro backup");

        QTemporaryDir simFiles;
        SimDevice configured(modelId, memoryArgs(simFiles, memory));
        QVERIFY2(configured.start(), qPrintable(configured.errorText()));
        DeviceBackup backup(description, configured.portName());
        backup.setVariant("flip");
        QSignalSpy progress(&backup, &DeviceBackup::progress);
        const BackupResult saved = QCoro::waitFor(backup.backup(folder));
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        QCOMPARE(saved.message, "Backup saved in " + QDir::cleanPath(folder) + ".");
        QCOMPARE(progress.count(), description.channels.size() + 1);
        QCOMPARE(progress.last(), QVariantList({int(description.channels.size()), int(description.channels.size())}));

        const std::optional<BackupManifest> manifest = BackupManifest::fromJson(readText(folder + "/manifest.json").toUtf8());
        QVERIFY(manifest);
        QCOMPARE(manifest->modelId, modelId);
        QCOMPARE(manifest->variant, QStringLiteral("flip"));
        QVERIFY(manifest->firmwareVersion > 0);
        QVERIFY(qAbs(manifest->date.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        QCOMPARE(manifest->channels, description.channels);
        QVariantMap kept;
        for (auto it = manifest->deviceValues.begin(); it != manifest->deviceValues.end(); ++it)
            kept.insert(it.key(), it.value());
        QCOMPARE(kept, sharedCells);
        // Only the backup itself was left in its parent: no staging folder.
        QCOMPARE(QDir(work.filePath("nested")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"kiro backup"});
        const QStringList before = presetsOnDevice(description, configured.portName());
        QVERIFY(before.first().startsWith(modelId + "\n"));
        for (int index = 0; index < description.channels.size(); ++index)
            QCOMPARE(readText(folder + "/" + BackupManifest::channelFileName(description.channels.at(index))), before.at(index));

        SimDevice fresh(modelId);
        QVERIFY2(fresh.start(), qPrintable(fresh.errorText()));
        DeviceBackup restore(description, fresh.portName());
        const RestoreResult restored = QCoro::waitFor(restore.restore(folder));
        QVERIFY2(restored.ok(), qPrintable(restored.summary()));
        QCOMPARE(restored.restored, description.channels);
        QCOMPARE(restored.summary(), "Restored channels: " + description.channels.join(", "));
        QCOMPARE(presetsOnDevice(description, fresh.portName()), before);
        if (!sharedCells.isEmpty()) {
            SettingsModel check(description, fresh.portName());
            QVERIFY(QCoro::waitFor(check.changeChannel(description.channels.first())));
            for (auto it = sharedCells.begin(); it != sharedCells.end(); ++it)
                QCOMPARE(check.param(it.key()), it.value().toInt());
        }
        QStringList writes = commandsSoFar(fresh);
        writes.removeIf([](const QString &c) {
            return c == "version" || c == "keyboard" || c == "releaseWait" || c.startsWith("read") || c.startsWith("channel")
                   || c == "complete;" || c == "ready;";
        });
        QCOMPARE(writes.mid(0, firstWrites.size()), firstWrites);
        QCOMPARE(writes.value(firstWrites.size()), QStringLiteral("00990;"));
    }

    // A backup that cannot read every channel leaves no folder, nor anything beside it.
    void failedReadLeavesNothing_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::newRow("silent device") << QStringList{"--silent"};
        QTest::newRow("gone after channel A") << QStringList{"--vanish-after", "3"};
        QTest::newRow("garbage instead of a dump") << QStringList{"--garbage"};
    }
    void failedReadLeavesNothing()
    {
        QFETCH(QStringList, simArgs);
        SimPaceDelaySource delays;
        QTemporaryDir work;
        SimDevice sim("qv-kiro", simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup backup(model("qv-kiro"), sim.portName());
        const BackupResult result = QCoro::waitFor(backup.backup(work.filePath("backup")));
        QCOMPARE(result.status, BackupResult::Status::ReadFailed);
        QVERIFY2(result.message.startsWith("Backup not made: channel "), qPrintable(result.message));
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void takenFolderIsRefusedBeforeAnyExchange()
    {
        QTemporaryDir work;
        QVERIFY(writeFile(work.filePath("taken/notes.txt"), "mine"));
        SimDevice sim("qv-vell");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup backup(model("qv-vell"), sim.portName());
        const BackupResult result = QCoro::waitFor(backup.backup(work.filePath("taken")));
        QCOMPARE(result.status, BackupResult::Status::Refused);
        QVERIFY(result.message.contains("already exists"));
        QCOMPARE(readText(work.filePath("taken/notes.txt")), QStringLiteral("mine"));
        QCOMPARE(commandsSoFar(sim), QStringList());
    }

    // Anything that is not a whole backup of this model is refused with one line, and the
    // device gets nothing.
    void notABackupIsRefused_data()
    {
        QTest::addColumn<QString>("file");    // file of a valid Kiro backup to replace ...
        QTest::addColumn<QByteArray>("bytes"); // ... with this ("" with "-": remove it)
        QTest::addColumn<QString>("reason");
        const QByteArray kiroKeys = [] {
            QByteArray text = "qv-kiro";
            for (const QString &slot : ModelCatalog::find("qv-kiro")->functions)
                text += "\n" + slot.toUtf8() + " :_ ";
            return text;
        }();
        QTest::newRow("no manifest") << "manifest.json" << QByteArray("-") << "holds no manifest.json";
        QTest::newRow("manifest not JSON") << "manifest.json" << QByteArray("model=qv-kiro") << "cannot be used";
        QTest::newRow("manifest of another model")
            << "manifest.json" << QByteArray(R"({"format": 1, "model": "qv-tarn", "firmwareVersion": 5, "keyboard": 0, "channels": ["A", "B"]})")
            << "this backup is of another model (qv-tarn)";
        QTest::newRow("channel outside the model")
            << "manifest.json" << QByteArray(R"({"format": 1, "model": "qv-kiro", "firmwareVersion": 5, "keyboard": 0, "channels": ["A", "../B"]})")
            << "cannot be used";
        QTest::newRow("layout outside the list")
            << "manifest.json" << QByteArray(R"({"format": 1, "model": "qv-kiro", "firmwareVersion": 5, "keyboard": 9, "channels": ["A", "B"]})")
            << "cannot be used";
        QTest::newRow("device value no screen writes")
            << "manifest.json" << QByteArray(R"({"format": 1, "model": "qv-kiro", "firmwareVersion": 5, "keyboard": 0, "channels": ["A", "B"], "deviceValues": {"version": 3}})")
            << "cannot be used";
        QTest::newRow("LED condition outside its list")
            << "manifest.json" << QByteArray(R"({"format": 1, "model": "qv-kiro", "firmwareVersion": 5, "keyboard": 0, "channels": ["A", "B"], "deviceValues": {"led": 40}})")
            << "cannot be used";
        QTest::newRow("channel file missing") << "channel-B" << QByteArray("-") << "channel B is missing or damaged";
        QTest::newRow("parameter lines cut off") << "channel-A" << kiroKeys << "channel A is missing or damaged";
        QTest::newRow("parameter not a number") << "channel-B" << kiroKeys + "\nmode :_ 0\nsenseFwd :_ x\nsenseLeft :_ 0\nsenseBwd :_ 0\nsenseRight :_ 0\nstickMode :_ 0\nwheelVel :_ 0\nrotation :_ 0\nmouseVel :_ 50"
                                                << "channel B is missing or damaged";
        QTest::newRow("preset of another model") << "channel-A" << QByteArray("qv-tarn\n1 :_ a") << "channel A is missing or damaged";
        // Checked before the first write, not found by a load after 263 cells.
        const auto kiroWithSlotOne = [](const QString &assignment) {
            const ModelDescription &kiro = *ModelCatalog::find("qv-kiro");
            QList<QPair<QString, QString>> keys;
            for (const QString &slot : kiro.functions)
                keys.append({slot, slot == "1" ? assignment : QString()});
            QList<QPair<QString, int>> params;
            for (const QString &key : kiro.presetOrder)
                params.append({key, 0});
            return PresetFile::compose(kiro.id, keys, params).toUtf8();
        };
        QTest::newRow("a label the layout lacks") << "channel-B" << kiroWithSlotOne("NoSuchKey")
                                                  << "channel B names a key that the backup's keyboard layout does not have";
        QTest::newRow("a modifier label the layout lacks") << "channel-A" << kiroWithSlotOne("NoSuchKey + a")
                                                           << "channel A names a key that the backup's keyboard layout does not have";
    }

    // A backup of the other build would put every key on another button.
    void otherBuildIsRefused()
    {
        QTemporaryDir work;
        const ModelDescription &kiro = model("qv-kiro");
        QVERIFY(!kiro.mirroredVariant.isEmpty() && kiro.mirroredVariant != kiro.normalVariant);
        writeValidBackup(work.path(), kiro);
        BackupManifest manifest = *BackupManifest::fromJson(readText(work.filePath(BackupManifest::FileName)).toUtf8());
        manifest.variant = kiro.mirroredVariant;
        QVERIFY(writeFile(work.filePath(BackupManifest::FileName), manifest.toJson()));

        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup restore(kiro, sim.portName());
        restore.setVariant(kiro.normalVariant);
        const RestoreResult result = QCoro::waitFor(restore.restore(work.path()));
        QVERIFY2(result.refusal.contains("build"), qPrintable(result.refusal));
        QVERIFY(result.refusal.endsWith("Nothing was written."));
        QTest::qWait(100);
        QCOMPARE(sim.receivedCommands(), QStringList());
    }

    // The device unplugged in the middle: reported as gone, the channels from there on not
    // tried, and no cell named as "not taken".
    void deviceGoneMidRestore()
    {
        SimPaceDelaySource delays;
        QTemporaryDir work;
        const ModelDescription &kiro = model("qv-kiro");
        writeValidBackup(work.path(), kiro);
        // Gone after the read and the load's first command (version, keyboard, read100;, 00990;).
        SimDevice sim("qv-kiro", {"--vanish-after", "4"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup restore(kiro, sim.portName());
        restore.setSnapshots(false); // the commands are counted from the restore's first write
        const RestoreResult result = QCoro::waitFor(restore.restore(work.path()));
        QVERIFY(result.deviceGone);
        QCOMPARE(result.restored, QStringList());
        QCOMPARE(result.notRestored, QStringList({"A", "B"}));
        QCOMPARE(result.problems.size(), 1);
        QVERIFY2(result.problems.first().contains("stopped answering (unplugged?) at channel A"), qPrintable(result.problems.first()));
        QVERIFY2(!result.summary().contains("Not taken"), qPrintable(result.summary()));
        QVERIFY2(result.headline().contains("stopped answering"), qPrintable(result.headline()));
        QVERIFY(!result.headline().contains('\n'));
    }
    void notABackupIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir work;
        const ModelDescription &kiro = model("qv-kiro");
        writeValidBackup(work.path(), kiro);
        if (bytes == "-")
            QVERIFY(QFile::remove(work.filePath(file)));
        else
            QVERIFY(writeFile(work.filePath(file), bytes));

        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup restore(kiro, sim.portName());
        const RestoreResult result = QCoro::waitFor(restore.restore(work.path()));
        QVERIFY2(result.refusal.contains(reason), qPrintable(result.refusal));
        QVERIFY(!result.refusal.contains('\n'));
        QVERIFY(result.refusal.endsWith("Nothing was written."));
        QCOMPARE(result.restored, QStringList());
        QCOMPARE(commandsSoFar(sim), QStringList());
    }

    // A channel that does not go in whole: what was restored and what was not is named.
    void partialRestoreNamesTheChannels_data()
    {
        QTest::addColumn<QString>("slotOneOfB"); // the assignment of slot "1" in channel B's file
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("problem");
        // Slot "2" of channel B is cell 201.
        QTest::newRow("a worn cell") << "" << QStringList{"--stuck-cells", "201"} << "Channel B: Not taken by the device: 2";
    }
    void partialRestoreNamesTheChannels()
    {
        QFETCH(QString, slotOneOfB);
        QFETCH(QStringList, simArgs);
        QFETCH(QString, problem);
        SimPaceDelaySource delays;
        QTemporaryDir work;
        const ModelDescription &kiro = model("qv-kiro");
        writeValidBackup(work.path(), kiro);
        const QString channelB = work.filePath(BackupManifest::channelFileName("B"));
        QVERIFY(writeFile(channelB, readText(channelB).replace("\n1 :_ \n", "\n1 :_ " + slotOneOfB + "\n").toUtf8()));

        SimDevice sim("qv-kiro", simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup restore(kiro, sim.portName());
        QSignalSpy progress(&restore, &DeviceBackup::progress);
        const RestoreResult result = QCoro::waitFor(restore.restore(work.path()));
        QCOMPARE(result.restored, QStringList{"A"});
        QCOMPARE(result.notRestored, QStringList{"B"});
        QVERIFY(!result.ok());
        const QStringList lines = result.summary().split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("Restored channels: A"));
        QCOMPARE(lines.value(1), QStringLiteral("Not restored: B"));
        QCOMPARE(lines.value(2), problem);
        QCOMPARE(progress.last(), QVariantList({2, 2}));
    }

    // The device-wide values of a backup go first; a cell that keeps its old value is found and
    // the channel is not counted as restored (a layout that did not take would also turn every
    // label of the backup into another key).
    void deviceValuesThatDoNotTakeAreNamed_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<int>("releaseWait"); // -1: none in the manifest
        QTest::addColumn<QString>("stuckCell");
        QTest::addColumn<QStringList>("notRestored");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QVariantMap>("sharedCells");
        QTest::newRow("kiro, worn layout cell") << "qv-kiro" << 2 << -1 << "907" << QStringList{"A", "B"}
                                                << "Channel A: Not taken by the device: keyboard" << QVariantMap();
        QTest::newRow("ravo, worn release time cell") << "qv-ravo" << 0 << 40 << "5" << QStringList{"1"}
                                                      << "Channel 1: Not taken by the device: releaseWait" << QVariantMap();
        // Channel B's colour is written only while channel B is shown, so channel A is restored.
        QTest::newRow("morv, worn LED colour cell of channel B")
            << "qv-morv" << 0 << -1 << "906" << QStringList{"B"} << "Channel B: Not taken by the device: ledB"
            << QVariantMap{{"ledB", 0}};
    }
    void deviceValuesThatDoNotTakeAreNamed()
    {
        QFETCH(QString, modelId);
        QFETCH(int, keyboard);
        QFETCH(int, releaseWait);
        QFETCH(QString, stuckCell);
        QFETCH(QStringList, notRestored);
        QFETCH(QString, problem);
        QFETCH(QVariantMap, sharedCells);
        SimPaceDelaySource delays;
        QTemporaryDir work;
        const ModelDescription &description = model(modelId);
        writeValidBackup(work.path(), description);
        std::optional<BackupManifest> manifest = BackupManifest::fromJson(readText(work.filePath(BackupManifest::FileName)).toUtf8());
        QVERIFY(manifest);
        manifest->keyboard = keyboard;
        for (auto it = sharedCells.begin(); it != sharedCells.end(); ++it)
            manifest->deviceValues.insert(it.key(), it.value().toInt());
        if (releaseWait >= 0)
            manifest->releaseWait = releaseWait;
        QVERIFY(writeFile(work.filePath(BackupManifest::FileName), manifest->toJson()));

        SimDevice sim(modelId, {"--stuck-cells", stuckCell});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup restore(description, sim.portName());
        const RestoreResult result = QCoro::waitFor(restore.restore(work.path()));
        QVERIFY(!result.ok());
        QCOMPARE(result.notRestored, notRestored);
        QStringList restored = description.channels;
        for (const QString &channel : notRestored)
            restored.removeAll(channel);
        QCOMPARE(result.restored, restored);
        QCOMPARE(result.problems.value(0), problem);
    }

    // A device gone while the restore reads what it is about to write over: no snapshot is
    // kept, and the restore says the device went, as it would at its first write.
    void deviceGoneBeforeTheSnapshot()
    {
        SimPaceDelaySource delays;
        QTemporaryDir work;
        const ModelDescription &kiro = model("qv-kiro");
        writeValidBackup(work.path(), kiro);
        QDir(currentFolderPath() + "/history").removeRecursively();
        SimDevice sim("qv-kiro", {"--vanish-after", "4"}); // "ready;" and the first read's start
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup restore(kiro, sim.portName());
        const RestoreResult result = QCoro::waitFor(restore.restore(work.path()));
        QVERIFY(result.deviceGone);
        QCOMPARE(result.restored, QStringList());
        QCOMPARE(result.notRestored, QStringList({"A", "B"}));
        QCOMPARE(SnapshotStore::list(currentFolderPath(), kiro.id).size(), 0);
    }

    // Channel A keeps slot "2" (cell 101), then the device goes at channel B's first question
    // (the restore's "ready;" and channel A took 200 commands: the differing cells, the read-back
    // that finds cell 101 unchanged, the whole write and its read-back): each channel is named
    // with its own problem, B's being its read, not A's slot.
    void eachChannelNamesItsOwnProblem()
    {
        SimPaceDelaySource delays;
        QTemporaryDir work;
        const ModelDescription &kiro = model("qv-kiro");
        writeValidBackup(work.path(), kiro);
        SimDevice sim("qv-kiro", {"--stuck-cells", "101", "--vanish-after", "200"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        DeviceBackup restore(kiro, sim.portName());
        restore.setSnapshots(false); // the commands are counted from the restore's first write
        const RestoreResult result = QCoro::waitFor(restore.restore(work.path()));
        QCOMPARE(result.notRestored, QStringList({"A", "B"}));
        // B's read found the device gone: said as such, once.
        QCOMPARE(result.problems, QStringList({"Channel A: Not taken by the device: 2",
                                               "The device stopped answering (unplugged?) at channel B: the restore stopped "
                                               "there, and the device may hold part of the backup."}));
        QVERIFY(result.deviceGone);
        QVERIFY(sim.waitForCommands(201));
        QCOMPARE(sim.receivedCommands().value(200), QStringLiteral("version"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceBackup)
#include "test_device_backup.moc"
