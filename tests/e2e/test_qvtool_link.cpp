// qvtool's link commands against the simulator: results, exit statuses and one-line messages.
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtool;

namespace {

// QV_EXTRA_PORTS is always set, empty unless given, so the ports offered are only those asked for.
QvtoolRun qvtool(const QStringList &args, const QString &extraPorts = {})
{
    return runQvtool(args, {}, {{QStringLiteral("QV_EXTRA_PORTS"), extraPorts}});
}

} // namespace

// Drives qvtool's link commands over one simulator that all tests share, apart from the cases that
// need a vanishing device or a port nobody reads. The simulator's record of received commands
// keeps growing across tests and rows, so a test notes its size first and looks only at what came
// after. Status 1 means the port or device failed, and status 2 means the command line was refused
// before anything was sent.
class TestQvtoolLink : public QObject
{
    Q_OBJECT

    SimDevice m_sim{QStringLiteral("qv-kiro")};

private Q_SLOTS:
    // Runs once, before the first test. If the simulator does not start, the failure here keeps
    // the other tests from running against a missing port.
    void initTestCase()
    {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.errorText()));
    }

    void commands_data()
    {
        // In args and err, "@" stands for the simulator's port name. It is not replaced in out, so
        // expected output cannot mention the port.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");     // expected standard output, "*x" for "contains x"
        QTest::addColumn<QString>("err");     // expected start of standard error
        QTest::addColumn<QString>("command"); // what the device received last ("" for nothing)
        QTest::newRow("ask") << QStringList{"ask", "--port", "@", "version;"} << 0 << "30\n" << "" << "version;";
        // The text goes out exactly as typed: the device receives "keyboard" with no semicolon
        // added.
        QTest::newRow("ask without semicolon") << QStringList{"ask", "keyboard", "--port", "@"} << 0 << "0\n" << "" << "keyboard";
        QTest::newRow("ask-text") << QStringList{"ask-text", "--port", "@"} << 0 << "QV-Kiro\n" << "" << "ready;";
        QTest::newRow("send") << QStringList{"send", "--port", "@", "complete;"} << 0 << "" << "" << "complete;";
        QTest::newRow("write") << QStringList{"write", "--port", "@", "--wait", "1", "140097;"} << 0 << "" << "" << "140097;";
        QTest::newRow("dump") << QStringList{"dump", "--port", "@", "read100;"} << 0 << "*\r\n14097\r\n" << "" << "read100;";
        // The device does receive this command but has no reply to it, so ask fails where the send
        // row above succeeds with the same text.
        QTest::newRow("no answer") << QStringList{"ask", "--port", "@", "complete;"} << 1 << ""
                                   << "no answer from @ to \"complete;\"" << "complete;";
        // From here on, an empty last column means that the device must receive nothing, which
        // holds for help and for refused command lines alike.
        QTest::newRow("missing port") << QStringList{"ask", "version;"} << 2 << "" << "qvtool ask: --port NAME is required" << "";
        QTest::newRow("two texts") << QStringList{"send", "--port", "@", "a;", "b;"} << 2 << "" << "qvtool send: give the command text" << "";
        QTest::newRow("unknown option") << QStringList{"dump", "--port", "@", "--fast", "read100;"} << 2 << "" << "qvtool dump: unknown option" << "";
        // The placeholder is replaced inside longer strings too, so "--port=@" becomes one
        // argument holding the real name.
        QTest::newRow("option joined to its value") << QStringList{"ask", "--port=@", "version;"} << 0 << "30\n" << "" << "version;";
        QTest::newRow("option without its value") << QStringList{"ask", "version;", "--port"} << 2 << "" << "qvtool ask: Missing value after '--port'" << "";
        QTest::newRow("help of a command") << QStringList{"write", "--help"} << 0 << "usage: qvtool write --port P [--wait MS] TEXT\n" << "" << "";
        QTest::newRow("help of a group") << QStringList{"preset", "--help"} << 0
                                         << "*usage: qvtool preset load --port P [--model ID] --channel C NAME\n" << "" << "";
        QTest::newRow("help of the macro group") << QStringList{"macro", "--help"} << 0 << "*usage: qvtool macro write " << "" << "";
        QTest::newRow("unknown sub-command") << QStringList{"preset", "rename"} << 2 << ""
                                             << "qvtool preset: unknown sub-command \"rename\" (list, save-as, load, delete)" << "";
        QTest::newRow("port that does not exist") << QStringList{"send", "--port", "/dev/qv-no-such-port", "complete;"} << 1 << ""
                                                  << "no serial port named /dev/qv-no-such-port" << "";
    }

    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, command);
        // QFETCH made local copies, so the table's rows keep their placeholders.
        args.replaceInStrings(QStringLiteral("@"), m_sim.portName());
        err.replace(QLatin1Char('@'), m_sim.portName());
        const int before = m_sim.receivedCommands().size();
        const QvtoolRun run = qvtool(args);
        QCOMPARE(run.exitCode, status);
        // The star form suits output too long to spell out, such as a dump or a group's help, and
        // a failure then prints only its first 200 characters.
        if (out.startsWith(QLatin1Char('*')))
            QVERIFY2(run.out.contains(out.mid(1)), qPrintable(run.out.left(200)));
        else
            QCOMPARE(run.out, out);
        if (err.isEmpty()) {
            QCOMPARE(run.err, QString());
        } else {
            QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
            // Counting line ends makes sure that the message is a single line, since the check
            // above looks only at its start.
            QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        }
        if (command.isEmpty()) {
            QCOMPARE(m_sim.receivedCommands().size(), before);
        } else {
            // The simulator may record the command a little after qvtool has ended, so the test
            // waits before it compares.
            QVERIFY(m_sim.waitForCommands(before + 1));
            // Everything after the old size must be this one command, so a command sent twice or
            // an extra query fails the row.
            QCOMPARE(m_sim.receivedCommands().mid(before), QStringList{command});
        }
    }

    // A device unplugged in the middle of its dump: what came is shown, but the dump is not
    // whole, so the command fails.
    void dumpCutOffFails()
    {
        // This test has a simulator of its own, because the shared one must still be there for the
        // tests that follow.
        SimDevice vanishing(QStringLiteral("qv-kiro"), {QStringLiteral("--vanish-after-bytes"), QStringLiteral("200")});
        QVERIFY2(vanishing.start(), qPrintable(vanishing.errorText()));
        const QvtoolRun run = qvtool({"dump", "--port", vanishing.portName(), "read100;"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("the device on " + vanishing.portName() + " went away"), qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        // The command was sent once: qvtool does not repeat a dump that was cut off.
        QCOMPARE(vanishing.receivedCommands(), QStringList{"read100;"});
    }

    // A 100 kB command reaches the simulator whole (exit 0); a port nobody reads takes only a
    // part of it, and the command fails with one line (exit 1) instead of saying it was sent.
    void longCommand_data()
    {
        QTest::addColumn<QStringList>("args"); // "@" the port, "#" 100000 digits
        QTest::addColumn<QString>("received"); // the simulator's first command, "#" as above
        QTest::newRow("send") << QStringList{"send", "--port", "@", "#;"} << "#;";
        QTest::newRow("write") << QStringList{"write", "--port", "@", "#;"} << "#;";
        // (A record's fields take at most eight digits: a long one is refused before anything is
        // sent, see test_qvtool_stick.)
    }

    void longCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, received);
        const QString digits(100000, QLatin1Char('7'));
        // Only the digits are filled in here. "@" stays in args because the two runs below use
        // different ports.
        args.replaceInStrings(QStringLiteral("#"), digits);
        received.replace(QLatin1Char('#'), digits);

        const int before = m_sim.receivedCommands().size();
        // replaceInStrings changes the list it is called on, so the first run works on a copy and
        // leaves "@" in args for the second.
        const QvtoolRun done = qvtool(QStringList(args).replaceInStrings(QStringLiteral("@"), m_sim.portName()), m_sim.portName());
        QCOMPARE(done.exitCode, 0);
        QCOMPARE(done.err, QString());
        QVERIFY(m_sim.waitForCommands(before + 1));
        // value() gives an empty string when the index is missing, so a lost command shows as a
        // mismatch and not as a crash.
        QCOMPARE(m_sim.receivedCommands().value(before), received);

        // Opens the master end of a pseudo-terminal that nothing will read. O_NOCTTY keeps it from
        // becoming this process's controlling terminal, and O_CLOEXEC keeps qvtool from inheriting
        // it. The other end cannot be opened until grantpt and unlockpt have succeeded.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        // ptsname returns a static buffer that a later call may overwrite, so the name is copied
        // at once.
        const QString unread = QString::fromLocal8Bit(::ptsname(master));
        // The master must stay open until qvtool has ended. Closed earlier, it would hang up the
        // port, and the run would test a lost device instead of one whose buffer fills up long
        // before 100001 characters are through.
        const QvtoolRun cut = qvtool(args.replaceInStrings(QStringLiteral("@"), unread), unread);
        ::close(master);
        QCOMPARE(cut.exitCode, 1);
        // A lone line end would pass the count below, so the message must also hold some text.
        QVERIFY2(!cut.err.trimmed().isEmpty(), qPrintable(cut.err.left(300)));
        QCOMPARE(cut.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(cut.out, QString());
    }

    // The command is a cell number followed by a three-digit value: "907002;" puts 2 into cell
    // 907.
    void writeReachesMemory()
    {
        const int before = m_sim.receivedCommands().size();
        QCOMPARE(qvtool({"write", "--port", m_sim.portName(), "907002;"}).exitCode, 0);
        // The cell is read only after the command has arrived, otherwise its old content could be
        // compared.
        QVERIFY(m_sim.waitForCommands(before + 1));
        QCOMPARE(m_sim.cells().value(907), 2);
    }

    void portsListsTheSimulatorAsCandidate()
    {
        const QvtoolRun run = qvtool({"ports"}, m_sim.portName());
        QCOMPARE(run.exitCode, 0);
        // The last line end would leave an empty entry, and the number of lines is compared with
        // the JSON list further down.
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The simulator's port has no manufacturer or product. The text shows "-" for these, while
        // the JSON below holds empty strings.
        QVERIFY2(lines.contains(m_sim.portName() + QStringLiteral("\tmanufacturer: -\tproduct: -\tcandidate")), qPrintable(run.out));
        for (const QString &line : lines) {
            // The machine running the test may have serial ports of its own. They may be listed,
            // but one counts as a candidate only if its line names Arduino.
            if (!line.startsWith(m_sim.portName()))
                QVERIFY2(!line.endsWith(QLatin1String("\tcandidate")) || line.contains(QLatin1String("Arduino")), qPrintable(line));
        }
        // The same list as one JSON document.
        const QvtoolRun json = qvtool({"ports", "--json"}, m_sim.portName());
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(json.out.count(QLatin1Char('\n')), 1);
        const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(document.value("version").toInt(), 1);
        const QJsonArray ports = document.value("ports").toArray();
        QCOMPARE(ports.size(), lines.size());
        // contains() compares whole objects, so a field added to the port entries has to be added
        // here too.
        QVERIFY(ports.contains(QJsonObject{{"name", m_sim.portName()}, {"manufacturer", ""}, {"product", ""}, {"candidate", true}}));
    }
};

QTEST_GUILESS_MAIN(TestQvtoolLink)
#include "test_qvtool_link.moc"
