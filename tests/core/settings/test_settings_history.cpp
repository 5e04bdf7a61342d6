// Undo and redo against the device simulator: the exact commands each step sends, what stays in
// the history when a step fails, and what clears it.
#include "SettingsTestSupport.h"
#include "SimPaceDelaySource.h"
#include "platform/UserFiles.h"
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

    // An undo that the device does not take says so, and the step stays to undo.
    void failedUndoKeepsTheStep()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        SettingsModel &settings = *device.model;
        QVERIFY(QCoro::waitFor(settings.updateKey({"1", "F7"}, true)));
        QVERIFY(QCoro::waitFor(settings.updateKey({"2", "F8"}, true)));
        device.sim.stop(); // the device is gone before the undo writes
        QVERIFY(!QCoro::waitFor(settings.undo()));
        QVERIFY(settings.message().startsWith(SettingsTexts::text("main2.undoFailed")));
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
                 (QStringList{Ready, "101100;", "1510;", "4010;", Complete, "1982;", Complete, ReadA}.join(u' ')));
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
