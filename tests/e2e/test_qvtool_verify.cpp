// qvtool's checked writes against the device simulator, with worn cells that keep their value.
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QTest>

using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtool;

// Makes one cell of a simulated Kiro keep its old value and checks whether qvtool reports the lost
// write. Each row names the stuck cell, the command to run, and the exit status and error it must
// give; checkedWrites() adds the port, model and channel. The verdict rests on qvtool's own
// report: the simulator's cells are not read.
class TestQvtoolVerify : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Channel B of a Kiro: slot "2" is cell 201, the mode cell 298.
    void checkedWrites_data()
    {
        QTest::addColumn<QString>("stuckCells");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        // The stuck cell is the mode's, 298, while slot 2 is written to 201, so the check finds
        // the new key in place.
        QTest::newRow("set-key --verify, taken") << "298" << QStringList{"set-key", "--slot", "2", "--verify", "x"} << 0 << "";
        QTest::newRow("set-key --verify, not taken")
            << "201" << QStringList{"set-key", "--slot", "2", "--verify", "x"} << 1 << "qvtool set-key: Not taken by the device: 2";
        // Same stuck cell as in the row above, but without --verify the lost write goes unnoticed
        // and the command succeeds.
        QTest::newRow("set-key unchecked") << "201" << QStringList{"set-key", "--slot", "2", "x"} << 0 << "";
        QTest::newRow("set --verify, not taken")
            << "298" << QStringList{"set", "--verify", "mode", "Mouse"} << 1 << "qvtool set: Not taken by the device: mode";
        // The layout's write reads the channel again, which shows the cell kept its value.
        QTest::newRow("set --verify keyboard, not taken")
            << "907" << QStringList{"set", "--verify", "keyboard", "qwertz"} << 1 << "qvtool set: Not taken by the device: keyboard";
        QTest::newRow("set keyboard unchecked, not taken")
            << "907" << QStringList{"set", "keyboard", "qwertz"} << 1 << "qvtool set: Not taken by the device: keyboard";
        // Checked even without --verify; the error names just the slot that sits on the stuck
        // cell.
        QTest::newRow("clear-keys") << "201" << QStringList{"clear-keys", "--yes"} << 1
                                    << "qvtool clear-keys: Not taken by the device: 2";
    }
    void checkedWrites()
    {
        QFETCH(QString, stuckCells);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        SimDevice sim("qv-kiro", {"--stuck-cells", stuckCells});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        args << "--port" << sim.portName() << "--model" << "qv-kiro" << "--channel" << "B";
        const QvtoolRun run = runQvtool(args, {}, {}, 120000);
        QCOMPARE(run.exitCode, exitCode);
        // Only the end of the error output is fixed; rows that expect success leave it unchecked.
        if (!error.isEmpty())
            QVERIFY2(run.err.trimmed().endsWith(error), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestQvtoolVerify)
#include "test_qvtool_verify.moc"
