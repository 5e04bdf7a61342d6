// Undo and redo against the device simulator: the exact commands each step sends, what stays in
// the history when a step fails, and what clears it.
#include "SettingsTestSupport.h"
#include "SimPaceDelaySource.h"
#include "platform/UserFiles.h"
#include "settings/PresetFile.h"
#include "settings/PresetStore.h"
#include "settings/SettingsTexts.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

const QString Ready = QStringLiteral("ready;");
const QString Complete = QStringLiteral("complete;");
// How the verifying read of a channel asks: the version and layout requests, then the dump.
const QString ReadA = QStringLiteral("version keyboard read100;");
const QString ReadB = QStringLiteral("version keyboard read200;");

// Runs one step and gives the commands it sent, in order, one space apart.
// Every step begins with its device check; a plain write ("complete;") may still be on its way
// into the log when the step before has ended, so the step's commands are counted from its
// check, and the step ends with an answered read, which is in the log once the step is done.
QString sentBy(SimSettings &device, const std::function<bool()> &step, bool expected = true)
{
    const qsizetype before = device.sim.receivedCommands().size();
    if (step() != expected)
        return QStringLiteral("step answered %1").arg(!expected);
    device.sim.waitForCommands(int(before) + 1);
    const QStringList all = device.sim.receivedCommands();
    return all.mid(all.lastIndexOf(Ready)).join(u' ');
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool select(SettingsModel &settings, const QString &name)
{
    QCoro::waitFor(settings.loadFiles());
    settings.setSelectedIndex(int(settings.presetNames().indexOf(name)));
    return settings.selectedIndex() >= 0;
}

// The preset of what the settings model shows, with three keys (first, eleventh, last) and the
// mode changed.
QString threeKeysChanged(const SettingsModel &settings)
{
    const ModelDescription &model = settings.model();
    const int last = model.slotCount() - 1;
    const QMap<int, QString> changed{{0, "b"}, {10, "a"}, {last, "z"}};
    QList<QPair<QString, QString>> keyLines;
    for (int slot = 0; slot < model.slotCount(); ++slot) {
        const QString &name = model.functions.at(slot);
        keyLines.append({name, changed.value(slot, settings.keyAssignment(name).assignment)});
    }
    QList<QPair<QString, int>> paramLines;
    for (const QString &key : model.presetOrder)
        paramLines.append({key, key == "mode" ? 1 : settings.param(key)});
    return PresetFile::compose(model.id, keyLines, paramLines);
}

// From here on, device.receivedBeforeMarker() gives what the device receives (a marker proves
// that everything sent so far has arrived, a plain write such as "complete;" included).
void startCounting(SimSettings &device)
{
    device.sent = int(device.sim.commandsBeforeMarker().size()) + 1; // and the marker itself
}

// The whole write of a channel after its prepare command: every key cell of every slot in the
// slot's order (main, modifiers where the slot has them, the function flag where the model has
// one), then `tail` (the parameters and the read-back).
QStringList wholeWrite(const QList<int> &mains, int mainBase, const QList<int> &modifierBases, int modifierSlots,
                       int flagBase, const QStringList &tail)
{
    QStringList out{"00990;"};
    for (int slot = 0; slot < mains.size(); ++slot) {
        out << QString("%1%2;").arg(mainBase + slot).arg(mains.at(slot));
        for (const int base : modifierBases) {
            if (slot < modifierSlots)
                out << QString("%1%2;").arg(base + slot).arg(0);
        }
        if (flagBase >= 0)
            out << QString("%1%2;").arg(flagBase + slot).arg(0);
    }
    return out + tail;
}

// Main key cells of the simulator's channel as it starts (a to z, over and over, from `first`),
// with the three keys of threeKeysChanged() when `changed`.
QList<int> mains(int count, int first, bool changed)
{
    QList<int> out;
    for (int slot = 0; slot < count; ++slot)
        out << 97 + (first + slot) % 26;
    if (changed) {
        out[0] = 'b';
        out[10] = 'a';
        out[count - 1] = 'z';
    }
    return out;
}

} // namespace

class TestSettingsHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A key, then a parameter: undone newest first, each with the former values' own writes and
    // a read of the channel to verify them; redone the same way.
    void undoAndRedoWriteTheFormerValues()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("B");
        SettingsModel &settings = *device.model;
        QVERIFY(!settings.canUndo());
        QVERIFY(QCoro::waitFor(settings.updateKey({"Right", "L-Shift + a"}, true)));
        QVERIFY(QCoro::waitFor(settings.change("mode", "Mouse")));
        QVERIFY(settings.canUndo());
        QVERIFY(!settings.canRedo());

        auto undo = [&] { return QCoro::waitFor(settings.undo()); };
        auto redo = [&] { return QCoro::waitFor(settings.redo()); };
        QCOMPARE(sentBy(device, undo), (QStringList{Ready, "2980;", Complete, ReadB}.join(u' ')));
        QCOMPARE(settings.param("mode"), 0);
        // The simulator starts with "b" on Right.
        QCOMPARE(sentBy(device, undo), (QStringList{Ready, "24098;", "2900;", "5400;", Complete, ReadB}.join(u' ')));
        QCOMPARE(settings.keyTexts().value("Right"), QString("Right : b"));
        QVERIFY(!settings.canUndo());
        QVERIFY(!QCoro::waitFor(settings.undo())); // nothing left: nothing sent
        QCOMPARE(sentBy(device, redo), (QStringList{Ready, "24097;", "290129;", "5400;", Complete, ReadB}.join(u' ')));
        QCOMPARE(settings.keyTexts().value("Right"), QString("Right : L-Shift + a"));
        QVERIFY(settings.canUndo());
        QVERIFY(settings.canRedo());
        // A new change drops what was left to redo.
        QVERIFY(QCoro::waitFor(settings.updateKey({"Right", "b"}, true)));
        QVERIFY(!settings.canRedo());
        QVERIFY(!settings.busy());
    }

    // All Key Clear comes back as the keys it cleared, and only those are written.
    void undoOfAllKeyClear()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        SettingsModel &settings = *device.model;
        device.prompts.confirmAnswer = true;
        QVERIFY(QCoro::waitFor(settings.allKeyClear()));
        QVERIFY(QCoro::waitFor(settings.updateKey({"1", "a"}, true)));
        QVERIFY(QCoro::waitFor(settings.updateKey({"3", "L-Ctrl + F5"}, true)));
        QVERIFY(QCoro::waitFor(settings.allKeyClear()));
        QCOMPARE(settings.keyTexts().value("3"), QString("3 : "));

        const QString undone = sentBy(device, [&] { return QCoro::waitFor(settings.undo()); });
        QCOMPARE(undone, (QStringList{Ready, "10097;", "1500;", "4000;", "102198;", "152128;", "4020;", Complete,ReadA}.join(u' ')));
        QCOMPARE(settings.keyTexts().value("1"), QString("1 : a"));
        QCOMPARE(settings.keyTexts().value("3"), QString("3 : L-Ctrl + F5"));
    }

    // Each channel keeps its own history over channel switches.
    void historyPerChannel()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        SettingsModel &settings = *device.model;
        const QString former = settings.keyTexts().value("1");
        QVERIFY(QCoro::waitFor(settings.updateKey({"1", "F7"}, true)));
        QVERIFY(settings.canUndo());
        QVERIFY(QCoro::waitFor(settings.change("channel", "B")));
        QVERIFY(!settings.canUndo()); // the switch itself is no step
        QVERIFY(QCoro::waitFor(settings.updateKey({"1", "F8"}, true)));
        QVERIFY(QCoro::waitFor(settings.change("channel", "A")));
        QVERIFY(settings.canUndo());
        QCOMPARE(sentBy(device, [&] { return QCoro::waitFor(settings.undo()); }),
                 (QStringList{Ready, "10097;", "1500;", "4000;", Complete, ReadA}.join(u' ')));
        QCOMPARE(settings.keyTexts().value("1"), former);
        QVERIFY(!settings.canUndo());
        QVERIFY(QCoro::waitFor(settings.change("channel", "B")));
        QVERIFY(settings.canUndo());
        QCOMPARE(settings.keyTexts().value("1"), QString("1 : F8"));
    }

    // An undo that the device does not take says so, and the step stays to undo: a key's, and a
    // preset load's (which goes the load's way).
    void failedUndoKeepsTheStep_data()
    {
        QTest::addColumn<bool>("load");
        QTest::newRow("key") << false;
        QTest::newRow("preset load") << true;
    }
    void failedUndoKeepsTheStep()
    {
        QFETCH(bool, load);
        SimPaceDelaySource delays;
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        SettingsModel &settings = *device.model;
        QVERIFY(QCoro::waitFor(settings.updateKey({"1", "F7"}, true)));
        if (load)
            QVERIFY(QCoro::waitFor(settings.loadPreset(PresetFile::parse(threeKeysChanged(settings)))));
        else
            QVERIFY(QCoro::waitFor(settings.updateKey({"2", "F8"}, true)));
        device.sim.stop(); // the device is gone before the undo writes
        QVERIFY(!QCoro::waitFor(settings.undo()));
        QVERIFY(settings.message().startsWith(SettingsTexts::text("main2.undoFailed")));
        QVERIFY(settings.canUndo());
        QVERIFY(!settings.canRedo());
        QVERIFY(!settings.busy());
    }

    // The undo of a preset load goes as the load went: the prepare command, only the cells that
    // differ from what the load left (one "complete;" for the keys, the parameter with its own),
    // then the channel read back; should the device not hold the former configuration then
    // (one that clears its memory on the prepare command), the whole channel goes and is read
    // back again. The redo writes the load's differences again the same way.
    void undoOfALoad_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("undo");
        QTest::addColumn<QStringList>("redo");
        const QStringList kiroRead{"version", "keyboard", "read100;"};
        const QStringList kiroLoad = QStringList{Ready, "00990;", "10098;", "11097;", "140122;", Complete, "1981;", Complete}
                                     + kiroRead;
        const QStringList kiroUndo = QStringList{Ready, "00990;", "10097;", "110107;", "140111;", Complete, "1980;", Complete}
                                     + kiroRead;
        const QStringList ravoRead{"version", "releaseWait", "keyboard", "channel01;"};
        const QStringList ravoLoad = QStringList{Ready, "00990;", "100098;", "101097;", "1053122;", Complete, "01001;", Complete}
                                     + ravoRead;
        const QStringList ravoUndo = QStringList{Ready, "00990;", "100097;", "1010107;", "105398;", Complete, "01000;", Complete}
                                     + ravoRead;
        QTest::newRow("kiro") << "qv-kiro" << "A" << QStringList() << kiroUndo << kiroLoad;
        QTest::newRow("ravo") << "qv-ravo" << "1" << QStringList() << ravoUndo << ravoLoad;
        // Answers that come in pieces change nothing on the wire.
        QTest::newRow("kiro, split answers") << "qv-kiro" << "A" << QStringList{"--split-answers"} << kiroUndo << kiroLoad;
        QTest::newRow("ravo, split answers") << "qv-ravo" << "1" << QStringList{"--split-answers"} << ravoUndo << ravoLoad;

        // An erased device shows no key and no value; its load wrote every key cell. The undo
        // writes back only the three keys and the mode ("not set", as it was read); the redo
        // then finds the rest as the load left it.
        QTest::newRow("kiro, erased") << "qv-kiro" << "A" << QStringList{"--erased"}
                                      << QStringList{Ready, "00990;", "1000;", "1100;", "1400;", Complete, "198255;", Complete} + kiroRead
                                      << kiroLoad;
        QTest::newRow("ravo, erased") << "qv-ravo" << "1" << QStringList{"--erased"}
                                      << QStringList{Ready, "00990;", "10000;", "10100;", "10530;", Complete, "0100255;", Complete} + ravoRead
                                      << ravoLoad;

        // A device that clears its memory on the prepare command holds little of the differences'
        // target: the whole channel follows, as the load's own did.
        QStringList kiroParams;
        for (const char *param : {"1434;", "1440;", "1450;", "1460;", "19750;", "1470;", "196255;", "1420;"})
            kiroParams << param << Complete;
        QTest::newRow("kiro, reset on prepare")
            << "qv-kiro" << "A" << QStringList{"--reset-on-prepare"}
            << kiroUndo + wholeWrite(mains(41, 0, false), 100, {150, 400}, 41, -1, kiroParams + QStringList{"1980;", Complete} + kiroRead)
            << kiroLoad + wholeWrite(mains(41, 0, true), 100, {150, 400}, 41, -1, kiroParams + QStringList{"1981;", Complete} + kiroRead);
        // Ravo's colours take effect with "ledColor;", the rest with "complete;".
        QStringList ravoParams;
        for (const char *param : {"01054;", "01060;", "01070;", "01080;", "011150;", "01090;", "01120;", "01100;"})
            ravoParams << param << Complete;
        const QStringList ravoColours{"01020;", "ledColor;", "01030;", "ledColor;", "0104127;", "ledColor;"};
        QTest::newRow("ravo, reset on prepare")
            << "qv-ravo" << "1" << QStringList{"--reset-on-prepare"}
            << ravoUndo + wholeWrite(mains(54, 0, false), 1000, {2000, 2050}, 50, 6000,
                                     ravoParams + QStringList{"01000;", Complete} + ravoColours + ravoRead)
            << ravoLoad + wholeWrite(mains(54, 0, true), 1000, {2000, 2050}, 50, 6000,
                                     ravoParams + QStringList{"01001;", Complete} + ravoColours + ravoRead);
    }
    void undoOfALoad()
    {
        QFETCH(QString, model);
        QFETCH(QString, channel);
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, undo);
        QFETCH(QStringList, redo);
        SimPaceDelaySource delays;
        SimSettings device(model, simArgs);
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read(channel);
        SettingsModel &settings = *device.model;
        const QMap<QString, QString> before = settings.keyTexts();
        const int modeBefore = settings.param("mode");
        QVERIFY2(QCoro::waitFor(settings.loadPreset(PresetFile::parse(threeKeysChanged(settings)))), qPrintable(settings.message()));
        const QMap<QString, QString> loaded = settings.keyTexts();
        QVERIFY(loaded != before);

        startCounting(device);
        QVERIFY2(QCoro::waitFor(settings.undo()), qPrintable(settings.message()));
        QCOMPARE(device.receivedBeforeMarker(), undo);
        QCOMPARE(settings.keyTexts(), before);
        QCOMPARE(settings.param("mode"), modeBefore);
        QVERIFY(!settings.canUndo());
        QVERIFY(settings.canRedo());
        QVERIFY(!settings.busy());

        startCounting(device);
        QVERIFY2(QCoro::waitFor(settings.redo()), qPrintable(settings.message()));
        QCOMPARE(device.receivedBeforeMarker(), redo);
        QCOMPARE(settings.keyTexts(), loaded);
        QCOMPARE(settings.param("mode"), 1);
        QVERIFY(settings.canUndo());
        QVERIFY(!settings.canRedo());
        QVERIFY(!settings.busy());
    }

    // A preset load is one step: its undo writes back what the load changed, nothing else.
    void undoOfPresetLoad()
    {
        SimPaceDelaySource delays;
        QDir(PresetStore::folderFor(currentFolderPath(), "qv-kiro")).removeRecursively();
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        SettingsModel &settings = *device.model;
        QVERIFY(QCoro::waitFor(settings.updateKey({"2", "c"}, true)));
        device.prompts.nameAnswer = QStringLiteral("with c");
        QVERIFY(QCoro::waitFor(settings.saveAsPresetFile()));
        QVERIFY(QCoro::waitFor(settings.updateKey({"2", "d"}, true)));
        QVERIFY(QCoro::waitFor(settings.change("mode", "Mouse")));
        // Loading brings back "c" and mode Game; undoing the load brings back "d" and Mouse.
        QVERIFY(select(settings, "with c"));
        QVERIFY(QCoro::waitFor(settings.readPresetFile()));
        QCOMPARE(settings.keyTexts().value("2"), QString("2 : c"));
        QCOMPARE(sentBy(device, [&] { return QCoro::waitFor(settings.undo()); }),
                 (QStringList{Ready, "00990;", "101100;", Complete, "1982;", Complete, ReadA}.join(u' ')));
        QCOMPARE(settings.keyTexts().value("2"), QString("2 : d"));
        QCOMPARE(settings.param("mode"), 2);
    }

    // The preset the channel came from, and whether it still matches: load, change, undo, save.
    void modifiedMarker()
    {
        SimPaceDelaySource delays;
        const QString folder = PresetStore::folderFor(currentFolderPath(), "qv-kiro");
        QDir(folder).removeRecursively();
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        SettingsModel &settings = *device.model;
        QCOMPARE(settings.originPreset(), QString());
        QVERIFY(QCoro::waitFor(settings.updateKey({"1", "F7"}, true)));
        QVERIFY(!settings.modified()); // no file to differ from

        device.prompts.nameAnswer = QStringLiteral("first");
        QVERIFY(QCoro::waitFor(settings.saveAsPresetFile()));
        device.prompts.nameAnswer = QStringLiteral("second");
        QVERIFY(QCoro::waitFor(settings.saveAsPresetFile()));
        QCOMPARE(settings.originPreset(), QString("second"));
        QVERIFY(!settings.modified());

        QVERIFY(select(settings, "first"));
        QVERIFY(QCoro::waitFor(settings.readPresetFile()));
        QCOMPARE(settings.originPreset(), QString("first"));
        QVERIFY(!settings.modified());
        QVERIFY(QCoro::waitFor(settings.updateKey({"3", "F9"}, true)));
        QVERIFY(settings.modified());
        QCOMPARE(settings.modifiedKeys(), QStringList{"3"});
        QVERIFY(QCoro::waitFor(settings.undo()));
        QVERIFY(!settings.modified());
        QCOMPARE(settings.modifiedKeys(), QStringList());
        QVERIFY(QCoro::waitFor(settings.change("mode", "Mouse")));
        QVERIFY(settings.modified());
        QCOMPARE(settings.modifiedKeys(), QStringList()); // a value differs, no key

        // Save goes into the preset the channel came from, though the list's selection moved
        // with the files read since (a save as selects nothing)...
        settings.setSelectedIndex(-1);
        device.prompts.confirmAnswer = true; // writing over a preset file asks first
        const QByteArray second = readBytes(folder + "/second");
        QVERIFY(QCoro::waitFor(settings.savePresetFile()));
        QVERIFY(device.prompts.questions.last().contains("first"));
        QCOMPARE(readBytes(folder + "/first"), settings.composePreset().toUtf8());
        QCOMPARE(readBytes(folder + "/second"), second);
        QCOMPARE(settings.originPreset(), QString("first"));
        QVERIFY(!settings.modified());
        // ... and into another one the user picks in the list, which the channel then is.
        QVERIFY(QCoro::waitFor(settings.updateKey({"4", "F10"}, true)));
        QVERIFY(select(settings, "second"));
        QVERIFY(QCoro::waitFor(settings.savePresetFile()));
        QCOMPARE(readBytes(folder + "/second"), settings.composePreset().toUtf8());
        QCOMPARE(settings.originPreset(), QString("second"));
        QVERIFY(!settings.modified());

        // Every channel has its own origin.
        QVERIFY(QCoro::waitFor(settings.change("channel", "B")));
        QCOMPARE(settings.originPreset(), QString());
        QVERIFY(QCoro::waitFor(settings.change("channel", "A")));
        QCOMPARE(settings.originPreset(), QString("second"));
    }

    // A layout change makes the stored labels name other keys: the history goes.
    void layoutChangeClearsTheHistory()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        SettingsModel &settings = *device.model;
        QVERIFY(QCoro::waitFor(settings.updateKey({"1", "F7"}, true)));
        QVERIFY(settings.canUndo());
        QVERIFY(QCoro::waitFor(settings.keyboardUpdate("keyboard", "azerty")));
        QVERIFY(!settings.canUndo());
    }
};

QTEST_GUILESS_MAIN(TestSettingsHistory)
#include "test_settings_history.moc"
