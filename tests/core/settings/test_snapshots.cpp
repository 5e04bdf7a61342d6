// The automatic snapshots: kept before each operation that rewrites channels, listed, found,
// pruned, and restored through History.
#include "SettingsTestSupport.h"

#include "firmware/PreFlashBackup.h"
#include "platform/UserFiles.h"
#include "settings/BackupManifest.h"
#include "settings/DeviceBackup.h"
#include "settings/PresetFile.h"
#include "settings/SnapshotStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The result of find() is dereferenced unchecked, so the ID must be one the catalog holds. Callers
// keep the reference for a whole test, which relies on the catalog entry living that long.
const ModelDescription &model(const QString &id)
{
    return *ModelCatalog::find(id);
}

// A file that cannot be opened gives an empty text, not an error of its own, so a comparison with
// a real preset fails on the differing text.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A preset of the model with every key empty and every parameter 0.
QString blankPreset(const ModelDescription &description)
{
    QList<QPair<QString, QString>> keys;
    for (const QString &slot : description.functions)
        keys.append({slot, QString()});
    QList<QPair<QString, int>> params;
    for (const QString &key : description.presetOrder)
        params.append({key, 0});
    return PresetFile::compose(description.id, keys, params);
}

// Contents for SnapshotStore::take() that need no device. The manifest's channels and presetTexts
// run in parallel: the text at index i belongs to the channel at index i, so exactly one preset is
// appended per channel. The variant "std" is the one the tests later pass to inspect() and
// restoreSnapshot().
BackupContents blankContents(const ModelDescription &description, const QStringList &channels)
{
    BackupContents contents;
    contents.manifest.modelId = description.id;
    contents.manifest.variant = QStringLiteral("std");
    contents.manifest.channels = channels;
    for (int index = 0; index < channels.size(); ++index)
        contents.presetTexts.append(blankPreset(description));
    return contents;
}

// What a fresh read of each channel shows, as preset texts.
QMap<QString, QString> presetsOnDevice(const ModelDescription &description, const QString &port)
{
    QMap<QString, QString> texts;
    for (const QString &channel : description.channels) {
        // A new SettingsModel per channel, so the text comes from the device and not from what an
        // earlier read or the tested screen still holds. These reads send commands of their own to
        // the simulator.
        SettingsModel settings(description, port);
        QCoro::waitFor(settings.changeChannel(channel));
        texts.insert(channel, settings.composePreset());
    }
    return texts;
}

// Empties the history under the current folder, which is where the settings screen, a restore and
// the backup before flashing keep their snapshots in these tests.
void clearHistory()
{
    QDir(currentFolderPath() + QStringLiteral("/history")).removeRecursively();
}

} // namespace

// Why a read in a test failed: the message line and what the device received, for the log.
QString readFailure(const SimSettings &device)
{
    // Both texts go in through one arg() call, so a "%2" inside the message stays as it is and is
    // not filled with the command list.
    return QStringLiteral("message \"%1\", received %2")
        .arg(device.model->message(), device.sim.receivedCommands().join(QLatin1Char(' ')));
}

// The first two tests call SnapshotStore directly on a temporary folder with fixed contents. The
// others run real operations against a simulator and look at the history these leave under the
// current folder, which the tests share.
class TestSnapshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row. The exact
    // snapshot counts below depend on it, since an earlier row's snapshots would otherwise be
    // listed too.
    void init() { clearHistory(); }

    // The newest 50 of a model stay, newest first; a second snapshot within the same millisecond
    // gets its own ID; another model's history is its own.
    void listFindAndPrune()
    {
        QTemporaryDir user;
        const ModelDescription &kiro = model("qv-kiro");
        // A fixed UTC time makes the IDs predictable: the loop's snapshots run from 08:00:00 to
        // 08:00:51, one a second, and the expected IDs below are built from these times.
        const QDateTime start(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
        QStringList ids;
        for (int n = 0; n < 52; ++n) {
            const SnapshotStore::Taken taken =
                SnapshotStore::take(user.path(), blankContents(kiro, {"B"}), SnapshotStore::Action::PresetLoad, start.addSecs(n));
            QVERIFY2(taken.snapshot, qPrintable(taken.written.cause()));
            // Prepending keeps the expected IDs newest first, the order in which list() returns
            // them.
            ids.prepend(taken.snapshot->id);
        }
        // Second 51 is also the time of the loop's last snapshot, so the plain ID
        // 20261201-080051-000 is taken and this one gets "-2". It also has to sort as the newer of
        // the two.
        const SnapshotStore::Taken twin =
            SnapshotStore::take(user.path(), blankContents(kiro, {"A", "B"}), SnapshotStore::Action::AllKeyClear, start.addSecs(51));
        QVERIFY(twin.snapshot);
        QCOMPARE(twin.snapshot->id, QStringLiteral("20261201-080051-000-2"));
        ids.prepend(twin.snapshot->id);
        // Older than nearly every Kiro snapshot and as old as the first, yet it has to stay,
        // because the limit counts per model.
        const SnapshotStore::Taken vell =
            SnapshotStore::take(user.path(), blankContents(model("qv-vell"), {"A"}), SnapshotStore::Action::Restore, start);
        QVERIFY(vell.snapshot);

        const QList<SnapshotStore::Snapshot> kept = SnapshotStore::list(user.path(), kiro.id);
        QStringList keptIds;
        for (const SnapshotStore::Snapshot &snapshot : kept)
            keptIds << snapshot.id;
        // 53 Kiro snapshots were taken and 50 stay: the twin, then seconds 51 down to 3. Seconds
        // 0, 1 and 2 are gone, which is why the last one kept is 080003 and the folder 080002 no
        // longer exists.
        QCOMPARE(keptIds, ids.mid(0, SnapshotStore::Kept));
        QCOMPARE(kept.first().action, SnapshotStore::Action::AllKeyClear);
        QCOMPARE(kept.first().channels, QStringList({"A", "B"}));
        QCOMPARE(kept.last().id, QStringLiteral("20261201-080003-000"));
        QVERIFY(!QFileInfo::exists(SnapshotStore::folderFor(user.path(), kiro.id) + "/20261201-080002-000"));
        // The 50 Kiro snapshots and the single Vell one.
        QCOMPARE(SnapshotStore::listAll(user.path()).size(), SnapshotStore::Kept + 1);

        QCOMPARE(SnapshotStore::find(user.path(), vell.snapshot->id).value_or(QString()), vell.snapshot->folder);
        QCOMPARE(SnapshotStore::find(user.path(), ids.first()).value_or(QString()), kept.first().folder);
        QVERIFY(!SnapshotStore::find(user.path(), "20261201-080002-000")); // pruned
        // The last part is the ID of a snapshot that exists, but find() takes plain IDs and must
        // not follow a path through the parent folder.
        QVERIFY(!SnapshotStore::find(user.path(), "../qv-kiro/" + ids.first()));

        // The whole object is compared, so an extra or absent field fails as well. The date is
        // written in whole seconds, while the ID also carries the milliseconds.
        const QJsonObject json = QJsonDocument::fromJson(readText(kept.first().folder + "/snapshot.json").toUtf8()).object();
        QCOMPARE(json, (QJsonObject{{"format", 1}, {"action", "allKeyClear"}, {"date", "2026-12-01T08:00:51Z"},
                                    {"channels", QJsonArray{"A", "B"}}}));
    }

    // A snapshot is a backup folder of the channels it holds; a backup missing a channel is not.
    void snapshotFolderIsARestorableBackup()
    {
        QTemporaryDir user;
        const ModelDescription &kiro = model("qv-kiro");
        const SnapshotStore::Taken taken = SnapshotStore::take(user.path(), blankContents(kiro, {"B"}), SnapshotStore::Action::PresetLoad);
        QVERIFY(taken.snapshot);
        QString refusal;
        // The variant given here matches the one blankContents() put into the manifest.
        const std::optional<BackupContents> contents = DeviceBackup::inspect(taken.snapshot->folder, kiro, &refusal, "std");
        QVERIFY2(contents, qPrintable(refusal));
        QCOMPARE(contents->manifest.channels, QStringList{"B"});

        // Without snapshot.json the folder counts as an ordinary backup, and that has to hold
        // every channel of the model. This one holds B alone, so the same files that were accepted
        // above are now refused.
        QFile::remove(taken.snapshot->folder + "/snapshot.json");
        QVERIFY(!DeviceBackup::inspect(taken.snapshot->folder, kiro, &refusal));
        QVERIFY2(refusal.contains("cannot be used"), qPrintable(refusal));
    }

    // Before each operation that rewrites channels, what the device held in them is kept, with
    // the operation's name; the channels it leaves alone are not.
    void snapshotBeforeEachOperation_data()
    {
        // The action travels through the table as a number and is turned back into an Action after
        // the fetch.
        QTest::addColumn<int>("actionNumber");
        QTest::addColumn<QStringList>("channels");
        // Preset load and All Key Clear rewrite the channel on screen, which the test leaves at B.
        // A restore of both channels and a firmware update concern A and B, so their snapshots
        // hold both.
        QTest::newRow("preset load") << int(SnapshotStore::Action::PresetLoad) << QStringList{"B"};
        QTest::newRow("All Key Clear") << int(SnapshotStore::Action::AllKeyClear) << QStringList{"B"};
        QTest::newRow("restore") << int(SnapshotStore::Action::Restore) << QStringList{"A", "B"};
        QTest::newRow("firmware update") << int(SnapshotStore::Action::FirmwareUpdate) << QStringList{"A", "B"};
    }
    void snapshotBeforeEachOperation()
    {
        QFETCH(int, actionNumber);
        const auto action = SnapshotStore::Action(actionNumber);
        QFETCH(QStringList, channels);
        SimPaceDelaySource delays;
        const ModelDescription &kiro = model("qv-kiro");
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        SettingsModel &settings = *device.model;
        // Something on the device that a blank configuration is not.
        QVERIFY2(QCoro::waitFor(settings.changeChannel("A")), qPrintable(readFailure(device)));
        // Channels A and B get different keys in different slots, so a snapshot that stored one
        // channel's text under the other's name would not match.
        QVERIFY(QCoro::waitFor(settings.updateKey({kiro.functions.first(), "a"}, false)));
        QVERIFY2(QCoro::waitFor(settings.changeChannel("B")), qPrintable(readFailure(device)));
        QVERIFY(QCoro::waitFor(settings.updateKey({kiro.functions.at(1), "b"}, false)));
        const QMap<QString, QString> before = presetsOnDevice(kiro, device.sim.portName());
        // The reads and single key writes so far must leave no snapshot; the one counted at the
        // end then belongs to the operation under test.
        QCOMPARE(SnapshotStore::list(currentFolderPath(), kiro.id).size(), 0);

        // The backup to restore from is put here, outside the current folder, so that it does not
        // show up in the history being counted.
        QTemporaryDir work;
        switch (action) {
        case SnapshotStore::Action::PresetLoad:
            QVERIFY(QCoro::waitFor(settings.loadPreset(PresetFile::parse(blankPreset(kiro)))));
            break;
        case SnapshotStore::Action::AllKeyClear:
            device.prompts.confirmAnswer = true;
            QVERIFY(QCoro::waitFor(settings.allKeyClear()));
            break;
        case SnapshotStore::Action::Restore: {
            // Blank presets for both channels differ from the keys set above, so the restore has
            // something to write in each. The action given here plays no part in the later checks,
            // which look at the current folder's history.
            const SnapshotStore::Taken backup =
                SnapshotStore::take(work.path(), blankContents(kiro, kiro.channels), SnapshotStore::Action::Restore);
            QVERIFY(backup.snapshot);
            DeviceBackup restore(kiro, device.sim.portName());
            const RestoreResult result = QCoro::waitFor(restore.restore(backup.snapshot->folder));
            QVERIFY2(result.ok(), qPrintable(result.summary()));
            break;
        }
        case SnapshotStore::Action::FirmwareUpdate: {
            DeviceBackup backup(kiro, device.sim.portName());
            // Just the backup step that comes before flashing is run; no firmware is written.
            const BackupResult saved = QCoro::waitFor(backUpBeforeFlash(&backup, kiro));
            QVERIFY2(saved.ok(), qPrintable(saved.message));
            break;
        }
        }

        const QList<SnapshotStore::Snapshot> snapshots = SnapshotStore::list(currentFolderPath(), kiro.id);
        QCOMPARE(snapshots.size(), 1);
        const SnapshotStore::Snapshot &snapshot = snapshots.first();
        QCOMPARE(snapshot.action, action);
        QCOMPARE(snapshot.channels, channels);
        // Ten minutes either way is enough for a slow run and still catches a date stored in local
        // time where the offset is larger.
        QVERIFY(qAbs(snapshot.date.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        // The texts were read before the operation. A snapshot taken after the writing had begun
        // would show blank keys instead.
        for (const QString &channel : channels)
            QCOMPARE(readText(snapshot.folder + "/" + BackupManifest::channelFileName(channel)), before.value(channel));
        // Checked over all channels of the model, in both directions: a file for each channel
        // rewritten and none for a channel left alone.
        for (const QString &channel : kiro.channels)
            QCOMPARE(QFileInfo::exists(snapshot.folder + "/" + BackupManifest::channelFileName(channel)), channels.contains(channel));
        QString refusal;
        QVERIFY2(DeviceBackup::inspect(snapshot.folder, kiro, &refusal), qPrintable(refusal));
    }

    // History: the chosen snapshot goes back onto the device after the question, naming its
    // channels; a restore that keeps its own snapshot first, so the way back has a way back.
    void historyRestoresTheChosenSnapshot()
    {
        SimPaceDelaySource delays;
        const ModelDescription &kiro = model("qv-kiro");
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        SettingsModel &settings = *device.model;
        QVERIFY2(QCoro::waitFor(settings.changeChannel("B")), qPrintable(readFailure(device)));
        QVERIFY(QCoro::waitFor(settings.updateKey({kiro.functions.first(), "F7"}, false)));
        const QMap<QString, QString> held = presetsOnDevice(kiro, device.sim.portName());
        device.prompts.confirmAnswer = true;
        QVERIFY(QCoro::waitFor(settings.allKeyClear()));
        // Proves that the clear changed the device. Otherwise the later comparison with the held
        // presets would pass without any restore.
        QVERIFY(presetsOnDevice(kiro, device.sim.portName()) != held);

        // Dismissed: nothing is asked, nothing written.
        const QStringList asked = device.prompts.questions;
        // No snapshotAnswer has been set yet, so the prompt counts as dismissed. The list was
        // still offered once, with the one snapshot that All Key Clear kept.
        QVERIFY(!QCoro::waitFor(settings.restoreSnapshot("std")));
        QCOMPARE(device.prompts.offeredSnapshots.size(), 1);
        QCOMPARE(device.prompts.questions, asked);

        // Index 0 picks the first snapshot offered, here the state before the clear, with F7 on
        // the first slot.
        device.prompts.snapshotAnswer = 0;
        QVERIFY2(QCoro::waitFor(settings.restoreSnapshot("std")), qPrintable(settings.message()));
        // Asked with what would change, as a restore asks.
        QCOMPARE(device.prompts.changeQuestions.last(),
                 QStringLiteral("Write this snapshot back to the device? These channels are overwritten: B"));
        QCOMPARE(device.prompts.shownChanges.last().size(), 1);
        QCOMPARE(device.prompts.shownChanges.last().first().channel, QStringLiteral("B"));
        QCOMPARE(settings.message(), QStringLiteral("Restored channels: B"));
        // Both channels are compared, so this also shows that A, which the snapshot does not hold,
        // was left as it was.
        QCOMPARE(presetsOnDevice(kiro, device.sim.portName()), held);
        // The screen shows the restored key without the test changing the channel again, so the
        // restore itself refreshed it.
        QCOMPARE(settings.keyTexts().value(kiro.functions.first()), kiro.functions.first() + " : F7");

        const QList<SnapshotStore::Snapshot> snapshots = SnapshotStore::list(currentFolderPath(), kiro.id);
        // One from All Key Clear and one the restore took of the cleared channel before writing
        // over it.
        QCOMPARE(snapshots.size(), 2);
        QCOMPARE(snapshots.first().action, SnapshotStore::Action::Restore);
        QCOMPARE(snapshots.first().channels, QStringList{"B"});
    }

    // A restore reads each channel once before writing it: the question's reads (the screen's own
    // for the shown channel) serve its snapshot and its comparison, and without a question the
    // snapshot's reads serve the comparison. Then each written channel is read back, and the
    // screen's channel once more to show it. The same from an erased device and one that splits
    // its answers.
    void restoreReadsEachChannelOnce_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("fromScreen");
        QTest::addColumn<QStringList>("expected");
        // Channel A's first slot differs; channel B holds the snapshot already.
        const QStringList question{"version", "keyboard", "read100;"};
        // The cell command is the address followed by the value: "100%1;" becomes "10098;", which
        // writes 98 to cell 100. The last three commands read channel A back.
        const QStringList restoreA{"ready;", "ready;", "00990;", "100%1;", "complete;", "version", "keyboard", "read100;"};
        // No cell of B differs, so nothing is written to it, but it is still read back.
        const QStringList restoreB{"version", "keyboard", "read200;"};
        const QStringList shown{"version", "keyboard", "read200;"};
        QTest::newRow("from the screen") << QStringList() << true << question + restoreA + restoreB + shown;
        // Erased, every cell holds 255, which no preset line gives: each channel's every key cell
        // and the parameters a preset sets go out, still after one read.
        const auto erasedRestore = [](int channel, const QString &first) {
            QStringList writes{"ready;", "00990;"};
            for (int slot = 0; slot < 41; ++slot) {
                // A slot has three cells, at the channel's base, 50 above and 300 above: slot 0 of
                // channel 1 uses 100, 150 and 400, slot 40 uses 140, 190 and 440. When first is
                // "%1", the second arg() puts that marker in literally, giving "100%1;" for the
                // later replacement.
                writes << QString("%1%2;").arg(channel * 100 + slot).arg(slot == 0 ? first : "0")
                       << QString("%1%2;").arg(channel * 100 + 50 + slot).arg(0)
                       << QString("%1%2;").arg(channel * 100 + 300 + slot).arg(0);
            }
            const QString c = QString::number(channel);
            // By the same pattern "19750;" sets cell 197 to 50 and "1420;" sets cell 142 to 0, the
            // values an erased channel is read as. They are written because the cells themselves
            // hold 255.
            return writes + QStringList{"complete;", c + "9750;", "complete;", c + "420;", "complete;", "version", "keyboard",
                                        "read" + c + "00;"};
        };
        // Channel B is written here too: its preset says 0 for the key cells where the device
        // holds 255. One "ready;" comes first, then each channel's writes start with their own.
        QTest::newRow("from the screen, erased") << QStringList{"--erased"} << true
                                                 << question + QStringList{"ready;"} + erasedRestore(1, "%1") + erasedRestore(2, "0")
                                                        + shown;
        QTest::newRow("from the screen, split answers") << QStringList{"--split-answers"} << true
                                                        << question + restoreA + restoreB + shown;
        // With no screen to supply B, both channels are read after the first "ready;". mid(1)
        // drops the leading "ready;" of restoreA, since it was already sent ahead of the reads,
        // and no final read for a screen follows.
        QTest::newRow("a restore of its own") << QStringList() << false
                                              << QStringList{"ready;"} + question + QStringList{"version", "keyboard", "read200;"}
                                                     + restoreA.mid(1) + restoreB;
    }
    void restoreReadsEachChannelOnce()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, fromScreen);
        QFETCH(QStringList, expected);
        SimPaceDelaySource delays;
        const ModelDescription &kiro = model("qv-kiro");
        SimSettings device("qv-kiro", simArgs);
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        SettingsModel &settings = *device.model;
        DeviceBackup reader(kiro, device.sim.portName());
        QString unread;
        std::optional<BackupContents> held = QCoro::waitFor(reader.readChannels(kiro.channels, &unread));
        QVERIFY2(held, qPrintable(unread));
        // The snapshot gives channel A's first slot "b" where the device holds something else.
        const QString firstSlot = kiro.functions.first();
        QStringList lines = held->presetTexts.first().split('\n');
        QVERIFY(lines.at(1).startsWith(firstSlot + PresetFile::Separator));
        QVERIFY(lines.at(1) != firstSlot + PresetFile::Separator + "b");
        lines[1] = firstSlot + PresetFile::Separator + "b";
        held->presetTexts[0] = lines.join('\n');
        // Stored as a preset load, so it can be told apart from the snapshot the restore takes
        // under its own action.
        const SnapshotStore::Taken taken = SnapshotStore::take(currentFolderPath(), *held, SnapshotStore::Action::PresetLoad);
        QVERIFY(taken.snapshot);
        // Makes B the channel on screen, which is why the question needs to read A alone. The
        // expected commands begin after this read.
        device.read("B");

        if (fromScreen) {
            device.prompts.snapshotAnswer = 0;
            QVERIFY2(QCoro::waitFor(settings.restoreSnapshot("std")), qPrintable(settings.message()));
        } else {
            DeviceBackup restore(kiro, device.sim.portName());
            const RestoreResult result = QCoro::waitFor(restore.restore(taken.snapshot->folder));
            QVERIFY2(result.ok(), qPrintable(result.summary()));
        }
        // 98 is the character code of "b", the text given to the first slot.
        expected.replaceInStrings("%1", "98");
        QCOMPARE(device.receivedBeforeMarker(), expected);
        QCOMPARE(device.sim.cells().value(100), 98);
        // The restore's own snapshot is what the device held, read once.
        const QList<SnapshotStore::Snapshot> snapshots = SnapshotStore::list(currentFolderPath(), kiro.id);
        QCOMPARE(snapshots.size(), 2);
        QCOMPARE(snapshots.first().action, SnapshotStore::Action::Restore);
        QCOMPARE(snapshots.first().channels, kiro.channels);
        // Channel B was never edited in held, so the restore's own snapshot must match it. Channel
        // A must differ, because held now says "b" while the snapshot keeps what the device had
        // before.
        QCOMPARE(readText(snapshots.first().folder + "/" + BackupManifest::channelFileName("B")), held->presetTexts.at(1));
        QVERIFY(readText(snapshots.first().folder + "/" + BackupManifest::channelFileName("A")) != held->presetTexts.at(0));
    }
};

// The tests need an application object but no GUI. The class with Q_OBJECT is defined in this
// source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSnapshots)
#include "test_snapshots.moc"
