// The stick calibration runs against the device simulator: the exact commands, their order,
// the pauses asked for, and the outcome of each run.
#include "RecordingDelaySource.h"
#include "RunTask.h"
#include "SimDevice.h"
#include "device/StickCalibration.h"

#include <QTest>

using namespace qv;
using qv::test::RecordingDelaySource;
using qv::test::SimDevice;
using qv::test::runTask;

Q_DECLARE_METATYPE(qv::StickOutcome)

namespace {

constexpr int RunTimeoutMs = 60000;

// `passes` pairs of stick requests.
QStringList readings(int passes)
{
    QStringList commands;
    for (int i = 0; i < passes; ++i)
        commands << QStringLiteral("xSTK;") << QStringLiteral("ySTK;");
    return commands;
}

struct Run
{
    StickResult result;
    QStringList commands;
    QList<int> waits;
};

enum class Action { Neutral, Angle, Defaults };

Run runOn(SimDevice &sim, const QString &modelId, Action action, int expectedCommands, StickRunHooks hooks = {})
{
    RecordingDelaySource delays;
    Run run;
    const QString port = sim.portName();
    if (action == Action::Neutral)
        run.result = runTask(StickCalibration::neutral(port, modelId, hooks), RunTimeoutMs);
    else if (action == Action::Angle)
        run.result = runTask(StickCalibration::angle(port, modelId, hooks), RunTimeoutMs);
    else
        run.result = runTask(StickCalibration::defaults(port, modelId), RunTimeoutMs);
    sim.waitForCommands(expectedCommands);
    run.commands = sim.receivedCommands();
    run.waits = delays.waits;
    return run;
}

} // namespace

class TestStickCalibrationSim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Ten passes, 10 ms after every reading, the calibration writes (each followed by the
    // write's own 100 ms), then "complete;".
    void appliedRuns_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("stick");
        QTest::addColumn<bool>("angle");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("messageKey");

        QTest::newRow("Tarn centre") << "qv-tarn" << "fixed:512,512" << false << QStringList{"902120;", "903120;"}
                                     << "stk.neutralApplied";
        QTest::newRow("Ravo centre") << "qv-ravo" << "fixed:512,512" << false
                                     << QStringList{"00010120;", "00020120;"} << "stk.neutralApplied";
        QTest::newRow("Kiro offset 5") << "qv-kiro" << "fixed:742,742" << false << QStringList{"902005;", "903005;"}
                                       << "stk.neutralApplied";
        QTest::newRow("Ravo offset 5") << "qv-ravo" << "fixed:742,742" << false
                                       << QStringList{"00010005;", "00020005;"} << "stk.neutralApplied";
        QTest::newRow("Kiro straight ahead") << "qv-kiro" << "fixed:512,880" << true << QStringList{"904090;"}
                                             << "stk.angleAdjusted";
        QTest::newRow("Ravo straight ahead") << "qv-ravo" << "fixed:512,880" << true << QStringList{"00030090;"}
                                             << "stk.angleAdjusted";
        QTest::newRow("Tarn leaning to high X") << "qv-tarn" << "fixed:600,880" << true << QStringList{"904103;"}
                                                << "stk.angleAdjusted";
        // A model without stick adjustment writes nothing, yet ends as a run that succeeded.
        QTest::newRow("Vell: no calibration cells") << "qv-vell" << "fixed:512,512" << false << QStringList{}
                                                    << "stk.neutralApplied";
    }

    void appliedRuns()
    {
        QFETCH(QString, model);
        QFETCH(QString, stick);
        QFETCH(bool, angle);
        QFETCH(QStringList, writes);
        QFETCH(QString, messageKey);

        SimDevice sim(model, {"--stick", stick});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // The readings, the device check before the first write, the writes.
        const QStringList expected = readings(10) + QStringList{"ready;"} + writes + QStringList{"complete;"};
        const Run run = runOn(sim, model, angle ? Action::Angle : Action::Neutral, int(expected.size()));

        QCOMPARE(run.commands, expected);
        QCOMPARE(run.result.outcome, StickOutcome::Applied);
        QCOMPARE(run.result.messageKey, messageKey);
        // 10 ms after each reading; 100 ms after the check's "ready;", each write and "complete;".
        QCOMPARE(run.waits, QList<int>(20, 10) + QList<int>(writes.size() + 2, 100));
    }

    // Runs that end with their error write nothing and send no "complete;". Sampling stops
    // once an axis can no longer reach seven accepted readings.
    void refusedRuns_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("angle");
        QTest::addColumn<int>("passes");
        QTest::addColumn<StickOutcome>("outcome");
        QTest::addColumn<QString>("messageKey");

        QTest::newRow("first X reading unanswered")
            << QStringList{"--stick-no-answer", "1:1"} << false << 4 << StickOutcome::TooFewReadings << "stk.errCali";
        QTest::newRow("stick not pushed forward")
            << QStringList{"--stick", "fixed:512,700"} << true << 4 << StickOutcome::TooFewReadings << "stk.errAngle";
        QTest::newRow("stick held off centre")
            << QStringList{"--stick", "fixed:271,512"} << false << 10 << StickOutcome::OutOfRange
            << "stk.errNotNeutral";
    }

    void refusedRuns()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, angle);
        QFETCH(int, passes);
        QFETCH(StickOutcome, outcome);
        QFETCH(QString, messageKey);

        SimDevice sim("qv-tarn", simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const Run run = runOn(sim, "qv-tarn", angle ? Action::Angle : Action::Neutral, passes * 2);
        QCOMPARE(run.result.outcome, outcome);
        QCOMPARE(run.result.messageKey, messageKey);
        // Nothing follows the readings: it would have come before a marker sent now.
        QCOMPARE(sim.commandsBeforeMarker(), readings(passes));
    }

    // A device that stops answering ends the run with its error after a few requests, each
    // bounded by the link's wait for a first answer.
    void silentStickEndsTheRunSoon()
    {
        SimDevice sim("qv-kiro", {"--stick-no-answer", "1:20"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const Run run = runOn(sim, "qv-kiro", Action::Neutral, 8);
        QCOMPARE(run.result.outcome, StickOutcome::TooFewReadings);
        QCOMPARE(run.result.messageKey, QStringLiteral("stk.errCali"));
        QCOMPARE(run.result.answered, 0);
        QCOMPARE(run.commands, readings(4));
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("expected");
        // Each after the device check's "ready;".
        QTest::newRow("Tarn") << "qv-tarn" << QStringList{"ready;", "902255;", "903255;", "904255;", "complete;"};
        QTest::newRow("Ravo: its own four-digit cells")
            << "qv-ravo" << QStringList{"ready;", "00010255;", "00020255;", "00030255;", "complete;"};
        QTest::newRow("Morv: nothing but complete") << "qv-morv" << QStringList{"ready;", "complete;"};
    }

    void defaults()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, expected);
        SimDevice sim(model);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const Run run = runOn(sim, model, Action::Defaults, int(expected.size()));
        QCOMPARE(run.commands, expected);
        QCOMPARE(run.result.outcome, StickOutcome::Applied);
        QCOMPARE(run.result.messageKey, QStringLiteral("stk.defaultApplied"));
    }

    // The device goes away at the first calibration write (after the readings and the check): the
    // run ends with the write error and sends nothing more.
    void failedWriteEndsTheRun()
    {
        SimDevice sim("qv-tarn", {"--stick", "fixed:512,512", "--vanish-after", "21"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const Run run = runOn(sim, "qv-tarn", Action::Neutral, 22);
        QCOMPARE(run.result.outcome, StickOutcome::WriteFailed);
        QCOMPARE(run.result.messageKey, QStringLiteral("main2.writeError"));
        const QStringList expected = readings(10) + QStringList{"ready;", "902120;"};
        QCOMPARE(run.commands, expected);
    }

    // A caller that stops the run (its screen closed) gets Stopped and nothing is written.
    void stoppedRunWritesNothing()
    {
        SimDevice sim("qv-tarn", {"--stick", "fixed:512,512"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        StickRunHooks hooks;
        int asked = 0;
        hooks.stopRequested = [&asked] { return ++asked == 3; };
        const Run run = runOn(sim, "qv-tarn", Action::Neutral, 3, hooks);
        QCOMPARE(run.result.outcome, StickOutcome::Stopped);
        QCOMPARE(sim.commandsBeforeMarker(), readings(1) + QStringList{"xSTK;"});
    }
};

QTEST_GUILESS_MAIN(TestStickCalibrationSim)
#include "test_stick_calibration_sim.moc"
