// qvtool stick and qvtool record against the device simulator: exit statuses, the one-line
// messages, and what reached the device.
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QTest>

using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtoolOnDevice;

namespace {

// Runs the qvtool program and checks its exit status, its message and the commands a simulated
// keypad received. A test that needs a device starts its own SimDevice, passes its port name to
// qvtool and reads back the simulator's log, so no state carries over between rows. Exit status 2
// stands for input, readings or a model that qvtool refuses, 1 for a device or port that fails.
// Stick runs are compared without their readings, record runs command by command.
QvtoolRun qvtool(const QStringList &args, const QHash<QString, QString> &env = {})
{
    return runQvtoolOnDevice(args, {}, env);
}

// Works on a copy and keeps the order of the rest: xSTK; ySTK; ready; 902120; becomes ready;
// 902120;, so a row need not list the readings.
QStringList withoutReadings(QStringList commands)
{
    commands.removeAll(QStringLiteral("xSTK;"));
    commands.removeAll(QStringLiteral("ySTK;"));
    return commands;
}

} // namespace

// Qt Test calls a _data slot first and then the slot of the same name once per row, so each QFETCH
// must match a column in name and type.
class TestQvtoolStick : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stick_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("sent"); // besides the stick readings
        // --model or not, the device is asked "ready;" first; a second "ready;" checks it again
        // before the first write.
        QTest::newRow("neutral, model asked")
            << "qv-tarn" << QStringList{"--stick", "fixed:512,512"} << QStringList{"neutral"} << 0
            << "Neutral Calibration has been done. (offsets X 120, Y 120)"
            << QStringList{"ready;", "ready;", "902120;", "903120;", "complete;"};
        // Ravo's command joins a four-digit address and a four-digit value: 0003 and 0090 give
        // 00030090;. In the Tarn row above, the three-digit 902 and 120 give 902120;.
        QTest::newRow("angle on Ravo")
            << "qv-ravo" << QStringList{"--stick", "fixed:512,880"} << QStringList{"angle", "--model", "qv-ravo"} << 0
            << "Angle set has been done. (angle 90)" << QStringList{"ready;", "ready;", "00030090;", "complete;"};
        QTest::newRow("default") << "qv-kiro" << QStringList{} << QStringList{"default", "--model", "qv-kiro"} << 0
                                 << "Default setting has been applied."
                                 << QStringList{"ready;", "ready;", "902255;", "903255;", "904255;", "complete;"};
        // Refused readings end the run before the check that precedes the first write, so a single
        // ready; is left once the readings are dropped.
        QTest::newRow("readings refused") << "qv-kiro" << QStringList{"--stick", "fixed:512,600"}
                                          << QStringList{"angle", "--model", "qv-kiro"} << 2
                                          << "qvtool stick: Error: Angle Detection Error. Click Set Angle after "
                                             "inputting stick to FWD direction."
                                          << QStringList{"ready;"};
        // X reads 900, which is 388 above the 512 that gives offset 120. The offset falls by half
        // of that, 194, to -74, and is refused. Y stays at 512 and keeps 120.
        QTest::newRow("offsets out of range")
            << "qv-kiro" << QStringList{"--stick", "fixed:900,512"} << QStringList{"neutral", "--model", "qv-kiro"} << 2
            << "qvtool stick: Error: Analog stick might be inputted or broken. (offsets X -74, Y 120)" << QStringList{"ready;"};
        // No --model is passed, so the name in the message comes from the device's own answer to
        // ready;.
        QTest::newRow("model without a stick")
            << "qv-vell" << QStringList{} << QStringList{"neutral"} << 2 << "qvtool stick: Vell has no stick adjustment"
            << QStringList{"ready;"};
        // Gone at the first write: after "ready;", twenty readings and the check's "ready;".
        QTest::newRow("write failed") << "qv-tarn" << QStringList{"--stick", "fixed:512,512", "--vanish-after", "22"}
                                      << QStringList{"neutral", "--model", "qv-tarn"} << 1
                                      << "qvtool stick: Fail to write, Please retry. (offsets X 120, Y 120) "
                                         "(no serial port named @ (is the device plugged in?))"
                                      << QStringList{"ready;", "ready;", "902120;"};
        QTest::newRow("unknown action") << "qv-tarn" << QStringList{} << QStringList{"centre"} << 2
                                        << "usage: qvtool stick neutral|angle|default --port P [--model ID] [--verbose]"
                                        << QStringList{};
    }

    void stick()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        QFETCH(QStringList, sent);

        SimDevice sim(model, simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = qvtool(QStringList{"stick", "--port", sim.portName()} + args);
        // The port name is known only once the simulator runs, so a row writes @ in its place;
        // rows without @ are unchanged.
        line.replace(QLatin1Char('@'), sim.portName());
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(exitCode == 0 ? run.out : run.err, line);
        sim.waitForCommands(int(sent.size()), 1000);
        QCOMPARE(withoutReadings(sim.receivedCommands()), sent);
    }

    // Every stick request unanswered: the device failed, its readings were not refused.
    void silentStickIsADeviceFailure()
    {
        SimDevice sim("qv-tarn", {"--stick-no-answer", "1:20"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = qvtool({"stick", "neutral", "--port", sim.portName(), "--model", "qv-tarn"});
        // Exit 1 separates this from the "readings refused" row, which exits with 2 because the
        // device did answer.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("does not answer"), qPrintable(run.err));
    }

    void record_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("sent");
        // A record goes only to a keypad that says which model it is.
        QTest::newRow("address and value") << QStringList{"902", "120"} << QStringList{"ready;", "902120;", "complete;"};
        // The fields are joined as typed, so leading zeros survive: 0003 and 0090 arrive as
        // 00030090;, not as 390;.
        QTest::newRow("after --") << QStringList{"--", "0003", "0090"} << QStringList{"ready;", "00030090;", "complete;"};
    }

    void record()
    {
        QFETCH(QStringList, records);
        QFETCH(QStringList, sent);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run =
            qvtool(QStringList{"record", "--port", sim.portName()} + records, {{"QV_EXTRA_PORTS", sim.portName()}});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Done."));
        QVERIFY(sim.waitForCommands(int(sent.size())));
        QCOMPARE(sim.receivedCommands(), sent);
    }

    // A and B are decimal digits: anything else is refused with exit 2 and nothing reaches the
    // device (a ";" inside would be a second command).
    void recordRefusesWhatIsNotDigits_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::newRow("empty fields") << QStringList{"", ""};
        QTest::newRow("letters") << QStringList{"abc", "12x"};
        // Joined unchecked, these fields would reach the device as 902120; followed by 100097;.
        QTest::newRow("second command") << QStringList{"902", "120;100097"};
        // The -- makes -1 a field rather than an option, so it is the digit check that refuses it.
        QTest::newRow("sign") << QStringList{"--", "-1", "120"};
        QTest::newRow("line end") << QStringList{"902", "120\n"};
        QTest::newRow("not ASCII") << QStringList{"902", QString::fromUtf8("12\xc3\xa9")};
    }

    void recordRefusesWhatIsNotDigits()
    {
        QFETCH(QStringList, records);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run =
            qvtool(QStringList{"record", "--port", sim.portName()} + records, {{"QV_EXTRA_PORTS", sim.portName()}});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("qvtool record: A record and B record take decimal digits only"), qPrintable(run.err));
        // The marker proves that nothing was still on its way when the log was read; not even
        // ready; may appear.
        QCOMPARE(sim.commandsBeforeMarker(), QStringList());
    }

    // Only the record editor's ports take a record; any other port gets nothing at all.
    void recordRefusesOtherPorts()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = qvtool({"record", "--port", sim.portName(), "902", "120"}, {{"QV_EXTRA_PORTS", ""}});
        // The fields are the ones record() sends successfully, so the port alone causes this
        // refusal.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("is not a device port; nothing was sent"), qPrintable(run.err));
        QCOMPARE(sim.commandsBeforeMarker(), QStringList());
    }

    void recordWriteFailure()
    {
        // The path is listed in QV_EXTRA_PORTS, so it passes the port check and the failure comes
        // from opening it. That counts as a device failure, exit 1, and needs no simulator.
        const QString missing = QStringLiteral("/dev/qv-no-such-port");
        const QvtoolRun run = qvtool({"record", "--port", missing, "902", "120"}, {{"QV_EXTRA_PORTS", missing}});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("qvtool record: Fail to write, Please retry. "
                                         "(no serial port named /dev/qv-no-such-port (is the device plugged in?))"));
    }
};

QTEST_GUILESS_MAIN(TestQvtoolStick)
#include "test_qvtool_stick.moc"
