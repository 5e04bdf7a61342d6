// Macro writes against the device simulator: the exact commands it received, in order, its
// memory afterwards, the pauses asked for, and the slot file left in the macro folder.
#include "RecordingDelaySource.h"
#include "RunTask.h"
#include "SimDevice.h"
#include "i18n/Translations.h"
#include "macro/MacroWrite.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qv;
using qv::test::RecordingDelaySource;
using qv::test::SimDevice;
using qv::test::runTask;

namespace {

// Upper limit for one whole write; a write that has not ended by then must not hang the test run.
constexpr int RunTimeoutMs = 60000;
constexpr int ReadyPauseMs = 100; // after the device check's "ready;"
constexpr int CheckedWaitMs = 5; // SerialWriteCheck's pause after a write
constexpr int PlainWaitMs = 100; // SerialWrite's pause after a write

// Both the write and the later checks build their store here, so they look in the same folder for
// a model.
MacroStore storeFor(const QString &model)
{
    return MacroStore(MacroStore::folderFor(currentFolderPath(), model));
}

// What one write left behind. progress is flat: each report adds done and then total, so size() /
// 2 is the number of reports.
struct Written
{
    MacroWrite::Result result;
    QStringList commands;
    QList<int> waits;
    QList<int> progress;
};

// expectedCommands counts the leading "ready;" as well. The command list is read only after
// waitForCommands, so that the comparison does not run ahead of the simulator.
Written writeOn(SimDevice &sim, const QString &model, const Macro &macro, int slot, int expectedCommands)
{
    // Not handed to the write, so it has to exist before the write starts for the pauses to be
    // recorded.
    RecordingDelaySource delays;
    Written written;
    // The result is dereferenced directly, so the model must have a layout 0.
    const MacroTarget target = *MacroTarget::forModelLayout(model, 0);
    auto progress = [&written](int done, int total) { written.progress << done << total; };
    written.result = runTask(MacroWrite::write(sim.portName(), macro, target, slot, storeFor(model), progress),
                             RunTimeoutMs);
    sim.waitForCommands(expectedCommands);
    written.commands = sim.receivedCommands();
    written.waits = delays.waits;
    return written;
}

Macro macroOf(const QStringList &commands)
{
    Macro macro;
    macro.commands = commands;
    return macro;
}

} // namespace

// Each test starts its own simulator and sends one macro through writeOn. A slot takes two leading
// commands, three for each macro step and one closing command, all after the "ready;" of the
// device check.
class TestMacroWriteSim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test starts with an empty macro folder.
    void init() { QDir(currentFolderPath() + "/macro").removeRecursively(); }

    void kiroSlotTwo()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const Macro macro = macroOf({"Write Key => a"});
        // One step gives 2 + 3 + 1 = 6 slot commands, and "ready;" makes 7.
        const Written w = writeOn(sim, "qv-kiro", macro, 2, 7);

        QCOMPARE(int(w.result.outcome), int(MacroWrite::Outcome::Written));
        QCOMPARE(w.result.message, QString("Macro has been written."));
        // The device check first, then the slot.
        QCOMPARE(w.commands, QStringList({"ready;", "0501;", "0511;", "0533;", "05497;", "05510;", "056000;"}));
        // One pause per command: "ready;", then two checked writes, then four plain ones.
        const QList<int> waits{ReadyPauseMs, CheckedWaitMs, CheckedWaitMs, PlainWaitMs, PlainWaitMs, PlainWaitMs, PlainWaitMs};
        QCOMPARE(w.waits, waits);
        // The device check is not counted: six reports make twelve numbers, from 1 of 6 to 6 of 6,
        // which starts at index 10.
        QCOMPARE(w.progress.mid(0, 2), QList<int>({1, 6}));
        QCOMPARE(w.progress.mid(10), QList<int>({6, 6}));

        const QMap<int, int> cells = sim.cells();
        QCOMPARE(cells.value(50), 1);
        QCOMPARE(cells.value(53), 3);
        // "05497;" carries cell 54 and value 97, the character code of "a".
        QCOMPARE(cells.value(54), 97);
        QCOMPARE(cells.value(56), 0);
        QCOMPARE(storeFor("qv-kiro").read("02"), QString("qv-kiro\n1\n1\n0\nWrite Key => a"));
    }

    void ravoSlotOneFullSlot()
    {
        SimDevice sim("qv-ravo");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // Fifteen steps is the largest macro accepted; refusedMacroSendsNothing uses sixteen.
        Macro macro = macroOf(QStringList{"Press Key => L-Click"} + QStringList(14, "Wait sec => 255"));
        macro.iteration = 0;
        // 2 + 45 + 1 = 48. The steps fill cells 3003 to 3047, so the closing command goes to cell
        // 3048.
        const int total = 2 + 15 * 3 + 1;
        const Written w = writeOn(sim, "qv-ravo", macro, 1, 1 + total);

        QCOMPARE(int(w.result.outcome), int(MacroWrite::Outcome::Written));
        QCOMPARE(w.commands.size(), 1 + total); // "ready;" first
        QCOMPARE(w.commands.mid(1, 6), QStringList({"30001;", "30010;", "30031;", "300496;", "30051;", "30065;"}));
        QCOMPARE(w.commands.mid(7, 2), QStringList({"30071;", "3008255;"})); // one step of 255 s
        QCOMPARE(w.commands.last(), QString("3048000;"));
        QCOMPARE(w.progress.last(), total);
        QCOMPARE(sim.cells().value(3004), 96);
        QVERIFY(QFile::exists(storeFor("qv-ravo").pathOf("01")));
    }

    void refusedMacroSendsNothing()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const Written w = writeOn(sim, "qv-kiro", macroOf(QStringList(16, "Write Key => a")), 3, 0);
        QCOMPARE(int(w.result.outcome), int(MacroWrite::Outcome::Refused));
        QCOMPARE(w.result.message, Translations::text("macro.errCommandLess15"));
        // Waiting for zero commands cannot show that none is still on its way, so this does not
        // rely on w.commands.
        QCOMPARE(sim.commandsBeforeMarker(), QStringList());
        QVERIFY(!QFile::exists(storeFor("qv-kiro").pathOf("03")));
    }

    // The device goes away in the middle of the commands: the write stops with the write error
    // instead of reporting success, and no slot file claims the slot holds the macro.
    void deviceLostMidSlot()
    {
        SimDevice sim("qv-kiro", {"--vanish-after", "6"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const Written w = writeOn(sim, "qv-kiro", macroOf({"Write Key => a", "Wait msec => 10", "Write Key => b"}), 4, 7);
        QCOMPARE(int(w.result.outcome), int(MacroWrite::Outcome::WriteFailed));
        QCOMPARE(w.result.message, QString("Fail to write, Please retry."));
        // The macro needs 2 + 3 * 3 + 1 = 12 slot commands. Only six arrive, the last being the
        // first cell of the second step.
        QCOMPARE(w.commands, QStringList({"ready;", "3501;", "3511;", "3533;", "35497;", "35510;", "3564;"}));
        // An upper bound, because the loss may be noticed before all six are reported.
        QVERIFY(w.progress.size() / 2 <= 6);
        QVERIFY(!QFile::exists(storeFor("qv-kiro").pathOf("04")));
    }
};

QTEST_GUILESS_MAIN(TestMacroWriteSim)
#include "test_macro_write_sim.moc"
