// The set-up check behind `qvtool doctor`, on made-up computers: ports, groups, rules, ModemManager.
#include "platform/SystemCheck.h"
#include "platform/UdevRules.h"

#include "RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace qv;

namespace {

using Level = SystemFinding::Level;

// A keypad that opens, one that is refused, and a port of something else.
const PortInfo keypad{QStringLiteral("/dev/ttyACM0"), QStringLiteral("Arduino LLC"), QStringLiteral("Arduino Leonardo"),
                      true, 0x2341, 0x8036};
// Has no description, maker or USB ids, so nothing marks it as a keypad.
const PortInfo otherPort{QStringLiteral("/dev/ttyS0"), {}, {}, false};

// Both parameters are taken by value because a coroutine keeps its own copies of them. References
// could dangle once the caller's lambda or its argument is gone. A port without an entry yields a
// default LinkError, which stands for a port that opens.
QCoro::Task<LinkError> probeFrom(QHash<QString, LinkError> errors, PortInfo port)
{
    co_return errors.value(port.name);
}

// Tells findings() where to put the rules file: None writes it nowhere, Current into the usr/lib
// folder and the prefix, Outdated into etc with one id changed, and PrefixOnly into the prefix
// alone.
enum class Rules { None, Current, Outdated, PrefixOnly };

// The defaults describe a computer on which all is well. Rows copy it, or an earlier variant, and
// change only what they are about, so a change to a default reaches all the rows.
struct Computer
{
    QList<PortInfo> ports{keypad};
    QHash<QString, LinkError> openErrors;
    UserGroups groups{QStringLiteral("alice"), false, {QStringLiteral("alice"), QStringLiteral("dialout")},
                      {QStringLiteral("alice"), QStringLiteral("dialout")}, QStringLiteral("dialout")};
    Rules rules = Rules::Current;
    bool modemManager = false;
};

LinkError permissionDenied(const QString &port)
{
    return LinkError::make(LinkError::Kind::PermissionDenied, QStringLiteral("open ") + port + QStringLiteral(": Permission denied"));
}

// A failed QVERIFY marks the test as failed but returns from this helper only; the calling test
// runs on.
void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

// Lets QTest keep a Computer in a data column. The macro specializes a template of the global
// namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(Computer)

class TestSystemCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findings_data()
    {
        QTest::addColumn<Computer>("computer");
        QTest::addColumn<bool>("allWell");
        // Every problem line, by a part of its text; no other line may be a problem.
        QTest::addColumn<QStringList>("problems");
        // A part of some other line that must be there ("" for none).
        QTest::addColumn<QString>("line");

        const Computer good;
        QTest::newRow("all well") << good << true << QStringList() << QString();

        Computer refused = good;
        refused.openErrors.insert(keypad.name, permissionDenied(keypad.name));
        QTest::newRow("keypad refused") << refused << false
                                        << QStringList{"port /dev/ttyACM0: keypad (Arduino Leonardo, 2341:8036), cannot be opened: permission denied on /dev/ttyACM0"} << QString();

        // The refused port is not a keypad, so its refusal adds no second problem. Only the
        // missing keypad is reported.
        Computer noKeypad = good;
        noKeypad.ports = {otherPort};
        noKeypad.openErrors.insert(otherPort.name, permissionDenied(otherPort.name));
        QTest::newRow("only another device, refused") << noKeypad << false << QStringList{"no keypad among the serial ports"} << QString();

        Computer noPorts = good;
        noPorts.ports.clear();
        QTest::newRow("no ports") << noPorts << false << QStringList{"no serial ports"} << QString();

        Computer otherRefused = good;
        otherRefused.ports << otherPort;
        otherRefused.openErrors.insert(otherPort.name, permissionDenied(otherPort.name));
        QTest::newRow("another device refused is no problem") << otherRefused << true << QStringList() << QString();

        // The account has the group but the running session does not. This is a problem even with
        // current rules, whereas the next row, with the group in neither list, is well.
        Computer notLoggedInAgain = good;
        notLoggedInAgain.groups.sessionGroups = {QStringLiteral("alice")};
        QTest::newRow("added to the group, not logged in again")
            << notLoggedInAgain << false << QStringList{"user alice was added to group dialout after logging in: log out and in again"} << QString();

        Computer rulesOnly = good;
        rulesOnly.groups.sessionGroups = rulesOnly.groups.accountGroups = {QStringLiteral("alice")};
        QTest::newRow("rules without the group")
            << rulesOnly << true << QStringList() << "user alice is not in group dialout, but the udev rules give access";

        // Built on rulesOnly, so the user is already in neither group list and removing the rules
        // takes away the last way to the port.
        Computer nothing = rulesOnly;
        nothing.rules = Rules::None;
        QTest::newRow("neither group nor rules")
            << nothing << false << QStringList{"not in group dialout and the udev rules are not installed: install the rules (see below), or run \"sudo usermod -aG dialout alice\""} << QString();

        // The advice has to name the group that owns the serial ports on this system, not a fixed
        // "dialout".
        Computer uucp = nothing;
        uucp.groups.serialGroup = QStringLiteral("uucp");
        QTest::newRow("the system's group is uucp") << uucp << false << QStringList{"sudo usermod -aG uucp alice"} << QString();

        // Missing rules alone are no problem as long as the group gives access and ModemManager is
        // not running.
        Computer groupOnly = good;
        groupOnly.rules = Rules::None;
        QTest::newRow("group without rules") << groupOnly << true << QStringList() << QString();

        // Starts from the computer with neither group nor rules, so being root is the one thing
        // that makes it well.
        Computer root = nothing;
        root.groups.root = true;
        QTest::newRow("root") << root << true << QStringList() << "running as root";

        // Exactly one problem is expected: the differing rules are reported, without a second
        // complaint about missing access.
        Computer outdated = rulesOnly;
        outdated.rules = Rules::Outdated;
        QTest::newRow("rules of another version") << outdated << false << QStringList{"differ from this version's"} << QString();

        // A copy under the prefix counts as not installed, so the access problem stays. The extra
        // line tells where the copy is; @rules stands for its path, which is known only once the
        // test has made its folder.
        Computer prefixOnly = rulesOnly;
        prefixOnly.rules = Rules::PrefixOnly;
        QTest::newRow("rules only under the prefix")
            << prefixOnly << false << QStringList{"not in group dialout and the udev rules are not installed"}
            << "udev rules are only in @rules, which udev does not read; install them with: sudo cp";

        // Access comes from the group here, which leaves ModemManager as the only problem. Group
        // membership does not keep it off the port; the rules do, as the next row shows.
        Computer modemManager = groupOnly;
        modemManager.modemManager = true;
        QTest::newRow("ModemManager without rules") << modemManager << false << QStringList{"ModemManager is running and may seize"} << QString();

        Computer modemManagerKeptAway = good;
        modemManagerKeptAway.modemManager = true;
        QTest::newRow("ModemManager kept away by the rules")
            << modemManagerKeptAway << true << QStringList() << "ModemManager is running; the udev rules keep it away";
    }

    void findings()
    {
        QFETCH(Computer, computer);
        QFETCH(bool, allWell);
        QFETCH(QStringList, problems);
        QFETCH(QString, line);

        QTemporaryDir root;
        const QString etc = root.filePath(QStringLiteral("etc/udev/rules.d"));
        const QString lib = root.filePath(QStringLiteral("usr/lib/udev/rules.d"));
        const QString prefix = root.filePath(QStringLiteral("prefix/lib/udev/rules.d"));
        const QString name = QLatin1Char('/') + udevRulesFileName();
        // Another file in a folder udev reads is none of ours.
        writeFile(lib + QStringLiteral("/60-serial.rules"), QStringLiteral("# not ours\n"));
        // Current also writes the prefix copy further down, so the rows that are well show that
        // such a copy beside an installed one does no harm.
        if (computer.rules == Rules::Current)
            writeFile(lib + name, udevRulesText());
        // Changing one product id is enough to make the text differ from what udevRulesText()
        // returns now.
        if (computer.rules == Rules::Outdated)
            writeFile(etc + name, udevRulesText().replace(QStringLiteral("8036"), QStringLiteral("8037")));
        if (computer.rules == Rules::PrefixOnly || computer.rules == Rules::Current)
            writeFile(prefix + name, udevRulesText());

        SystemCheckSources sources;
        // The lambdas own copies of the data they hand out, so the check runs on the made-up
        // computer alone and reads nothing from the real one.
        sources.listPorts = [ports = computer.ports] { return ports; };
        sources.probePort = [errors = computer.openErrors](PortInfo port) { return probeFrom(errors, port); };
        sources.groups = [groups = computer.groups] { return groups; };
        sources.ruleFolders = {etc, lib};
        sources.prefixRuleFolder = prefix;
        sources.modemManagerRunning = [running = computer.modemManager] { return running; };

        const SystemCheckReport report = qv::test::runTask(runSystemCheck(sources), 5000);
        QStringList problemLines;
        QStringList all;
        for (const SystemFinding &finding : report.findings) {
            all << finding.text;
            if (finding.level == Level::Problem)
                problemLines << finding.text;
        }
        QCOMPARE(report.allWell(), allWell);
        // Comparing the counts first rules out extra problems and keeps the index into
        // problemLines in range below. A mismatch prints all findings.
        QVERIFY2(problemLines.size() == problems.size(), qPrintable(all.join(QLatin1Char('\n'))));
        // Problems are matched by position, so a row with several would have to list them in the
        // order of the report.
        for (int i = 0; i < problems.size(); ++i)
            QVERIFY2(problemLines.at(i).contains(problems.at(i)), qPrintable(problemLines.at(i)));
        if (!line.isEmpty()) {
            line.replace(QStringLiteral("@rules"), prefix + name);
            QVERIFY2(std::any_of(all.begin(), all.end(), [&](const QString &text) { return text.contains(line); }),
                     qPrintable(all.join(QLatin1Char('\n'))));
        }
        // Every check speaks, whatever it found: the ports, access, rules and ModemManager.
        QVERIFY(report.findings.size() >= computer.ports.size() + 3);
    }
};

QTEST_GUILESS_MAIN(TestSystemCheck)
#include "test_system_check.moc"
