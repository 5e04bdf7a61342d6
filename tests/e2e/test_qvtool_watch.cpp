// qvtool watch: one line per port event; --once ends at the first, --timeout bounds the wait.
#include "SimDevice.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::test;

namespace {

// Starts qvtool watch as a child process and imitates plugging and unplugging by creating and
// removing a symbolic link to the simulator's port. WatchRun owns the process and gathers its
// output; a test must wait for listening() before it changes the link, so that the change counts
// as an event and not as the starting state. The output lines are then compared as JSON objects,
// and the simulator's log shows whether the device was asked anything.
constexpr int RunLimitMs = 20000;

// qvtool watch on the QV_EXTRA_PORTS name `port`, started and listening (its --verbose line).
struct WatchRun
{
    WatchRun(const QString &port, const QStringList &args)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QV_EXTRA_PORTS"), port);
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("QV_QVTOOL_BINARY"), QStringList{"watch", "--verbose"} + args);
    }
    // A failed QVERIFY returns from the test at once, and followsAndIdentifies() ends with the
    // watch still running, so the child is stopped here.
    ~WatchRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool listening()
    {
        // Reading drains the process buffer, so the text is kept in err, whose lines
        // onceEndsAtTheFirstEvent() counts later. qWaitFor also runs the event loop that delivers
        // the output.
        return QTest::qWaitFor([&] { return err.append(process.readAllStandardError()).contains('\n'); }, RunLimitMs);
    }
    bool ended() { return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, RunLimitMs); }
    QList<QJsonObject> lines()
    {
        // out keeps everything since the start and is parsed anew on each call, so an index such
        // as at(2) means the same line in every call.
        out.append(process.readAllStandardOutput());
        QList<QJsonObject> objects;
        for (const QByteArray &line : out.split('\n')) {
            if (!line.isEmpty())
                objects << QJsonDocument::fromJson(line).object();
        }
        return objects;
    }

    QProcess process;
    QByteArray err;
    QByteArray out;
};

// Equality covers the whole object, so an extra key fails too. The port is the link's path, not
// the simulator's own port name.
QJsonObject watchLine(const QString &name, const QString &port)
{
    return QJsonObject{{"event", name}, {"port", port}, {"version", 1}};
}

} // namespace

class TestQvtoolWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --once: the first event ends the watch with 0; none within --timeout ends it with 1.
    void onceEndsAtTheFirstEvent_data()
    {
        QTest::addColumn<bool>("linkedAtStart");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("expected"); // the event line, "" for none
        QTest::addColumn<int>("exitCode");
        QTest::newRow("path appears") << false << true << "added" << 0;
        QTest::newRow("path goes") << true << true << "removed" << 0;
        QTest::newRow("nothing within the limit") << false << false << "" << 1;
        QTest::newRow("present all along") << true << false << "" << 1;
    }
    void onceEndsAtTheFirstEvent()
    {
        QFETCH(bool, linkedAtStart);
        QFETCH(bool, toggle);
        QFETCH(QString, expected);
        QFETCH(int, exitCode);
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QTemporaryDir dir;
        const QString port = dir.filePath(QStringLiteral("ttyKeypad"));
        if (linkedAtStart)
            QVERIFY(QFile::link(sim.portName(), port));
        // An expected event gets 15 s, which leaves room for a slow machine; a row without one
        // waits out 1.5 s. Both stay below the 20 s of RunLimitMs, so ended() can see qvtool stop
        // by itself.
        WatchRun run(port, {"--json", "--once", "--timeout", toggle ? "15" : "1.5"});
        QVERIFY(run.listening());
        if (toggle)
            QVERIFY(linkedAtStart ? QFile::remove(port) : QFile::link(sim.portName(), port));
        QVERIFY(run.ended());
        QCOMPARE(run.process.exitCode(), exitCode);
        const QList<QJsonObject> lines = run.lines();
        if (expected.isEmpty()) {
            QVERIFY(lines.isEmpty());
            // Two lines on standard error: the one listening() waited for, and one more by the
            // time the watch gives up.
            QCOMPARE(run.err.append(run.process.readAllStandardError()).count('\n'), 2);
        } else {
            QCOMPARE(lines, QList<QJsonObject>{watchLine(expected, port)});
        }
        // With --once the device is asked nothing.
        QCOMPARE(sim.receivedCommands(), QStringList{});
    }

    // Without --once every event is a line, and an added keypad is identified.
    void followsAndIdentifies()
    {
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QTemporaryDir dir;
        const QString port = dir.filePath(QStringLiteral("ttyKeypad"));
        WatchRun run(port, {"--json"});
        QVERIFY(run.listening());
        QVERIFY(QFile::link(sim.portName(), port));
        QVERIFY(QTest::qWaitFor([&] { return run.lines().size() >= 2; }, RunLimitMs));
        QList<QJsonObject> lines = run.lines();
        QCOMPARE(lines.at(0), watchLine("added", port));
        QCOMPARE(lines.at(1).value("event").toString(), QStringLiteral("identified"));
        QCOMPARE(lines.at(1).value("port").toString(), port);
        QCOMPARE(lines.at(1).value("model").toString(), QStringLiteral("qv-kiro"));
        QVERIFY(lines.at(1).value("firmwareVersion").toInt() > 0);
        QCOMPARE(lines.at(1).value("version").toInt(), 1);
        QVERIFY(!lines.at(1).value("variant").toString().isEmpty());
        QCOMPARE(sim.receivedCommands(), (QStringList{"ready;", "version;", "direction;"}));

        // Only the link goes; the simulator keeps running, so it is the missing path that makes
        // the event.
        QVERIFY(QFile::remove(port));
        QVERIFY(QTest::qWaitFor([&] { return run.lines().size() >= 3; }, RunLimitMs));
        QCOMPARE(run.lines().at(2), watchLine("removed", port));
        QCOMPARE(run.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestQvtoolWatch)
#include "test_qvtool_watch.moc"
