// qvtool doctor and udev-rules as a user runs them: lines, exit statuses, and no bytes to a device.
#include "QvtoolRun.h"
#include "SimDevice.h"
#include "StandInUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtool;

// Runs qvtool through runQvtool and checks the exit status, standard output and standard error it
// returns. Tests with a _data function take their arguments or setup from its rows, and the
// expected text with them. The machine is kept out of the results by environment variables that
// name the ports, the documents folder and the flashing tools to use. The tests share no members,
// so they can run in any order or alone.
class TestQvtoolDoctor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void doctorNamesEachKeypadPortAndWhetherItOpens()
    {
        // The simulator must be running before its port name goes into the environment below,
        // which lists two extra ports separated by a colon: one that opens and one that does not
        // exist.
        SimDevice sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString missing = QStringLiteral("/dev/qv-no-such-port");
        const QvtoolRun run = runQvtool({QStringLiteral("doctor")}, {},
                                        {{QStringLiteral("QV_EXTRA_PORTS"), sim.portName() + QLatin1Char(':') + missing}});
        // One port that cannot be opened is enough for exit status 1, even with a working one
        // beside it.
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The level word is padded to eight columns, so "ok" is followed by six blanks and
        // "problem" by one. A whole line must match, not a part of it.
        QVERIFY2(lines.contains(QStringLiteral("ok      port %1: keypad, can be opened").arg(sim.portName())), qPrintable(run.out));
        QVERIFY2(lines.contains(QStringLiteral("problem port %1: keypad, cannot be opened: no serial port named %1 (is the device plugged in?)")
                                    .arg(missing)),
                 qPrintable(run.out));
        // Every check has its line, and the verdict is one line on standard error.
        for (const char *topic : {"udev rules", "ModemManager"})
            QVERIFY2(run.out.contains(QLatin1String(topic)), qPrintable(run.out));
        // One newline in all means the verdict is a single finished line with nothing before or
        // after it.
        QVERIFY2(run.err.startsWith(QStringLiteral("qvtool doctor: ")) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("all is well")));
        // Opening a port to see whether it opens sends the device nothing.
        QCOMPARE(sim.receivedCommands(), QStringList());
    }

    // Each flashing tool has its line: where the one an update would run is, its version and
    // whether it runs. Missing is a note (only firmware updates need it), unusable a problem.
    void doctorReportsEachFlashingTool_data()
    {
        QTest::addColumn<QString>("setup");
        // BIN, ETC and UPDATER are placeholders, because the temporary folder they lie in exists
        // only once the test runs.
        QTest::addColumn<QStringList>("expected");
        // The configuration file is expected in the etc folder beside the bin folder that holds
        // the tools.
        QTest::newRow("installed") << "system"
                                   << QStringList{"ok      avrdude 7.1: BIN/avrdude (installed), ETC/avrdude.conf: runs",
                                                  "ok      dfu-util 0.11: BIN/dfu-util (installed): runs"};
        QTest::newRow("nowhere") << "none"
                                 << QStringList{"note    avrdude: not installed; firmware updates need it (sudo apt install avrdude)",
                                                "note    dfu-util: not installed; firmware updates need it (sudo apt install dfu-util)"};
        QTest::newRow("vendor's tools for another system")
            << "foreign"
            << QStringList{"problem avrdude: UPDATER/avrdude cannot run here; the updater tools are not built for Linux: install avrdude "
                           "and dfu-util (sudo apt install avrdude dfu-util)"};
        // The replaced script exits with 3 whatever it is asked, so not even a version can be read
        // from it.
        QTest::newRow("installed but broken")
            << "broken" << QStringList{"problem avrdude (version unknown): BIN/avrdude (installed), ETC/avrdude.conf: does not run "
                                       "(exit code 3); reinstall it (sudo apt install --reinstall avrdude)"};
    }

    void doctorReportsEachFlashingTool()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, expected);
        QTemporaryDir scratch;
        const QString bin = scratch.path() + QStringLiteral("/bin");
        const QString docs = scratch.path() + QStringLiteral("/docs");
        const QString updater = docs + QStringLiteral("/qvsettingtool/updater");
        // Both variables are set in every row. The empty tools path keeps tools installed on this
        // machine out of the result, and the documents folder is only named here, not made, which
        // the last check of this test relies on.
        QHash<QString, QString> env{{QStringLiteral("QV_DOCUMENTS_DIR"), docs}, {QStringLiteral("QV_FLASH_TOOLS_PATH"), QString()}};
        if (setup == QLatin1String("system") || setup == QLatin1String("broken")) {
            QVERIFY(qv::test::installStandInTools(bin));
            env.insert(QStringLiteral("QV_FLASH_TOOLS_PATH"), bin);
        }
        // Truncating rewrites the script in place, so the file keeps the execute permission it was
        // installed with and fails by its exit code, not by being impossible to start. The file is
        // closed at the end of this block, before qvtool runs.
        if (setup == QLatin1String("broken")) {
            QFile avrdude(bin + QStringLiteral("/avrdude"));
            QVERIFY(avrdude.open(QIODevice::WriteOnly | QIODevice::Truncate));
            avrdude.write("#!/bin/sh\nexit 3\n");
        }
        if (setup == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(updater));
            for (const QString name : {QStringLiteral("avrdude"), QStringLiteral("dfu-util"), QStringLiteral("avrdude.conf")}) {
                QFile file(updater + QLatin1Char('/') + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray::fromHex("cffaedfe0c000001000000000200000011000000"));
                file.close();
                // With the execute permission set, it is the content of the file that makes it
                // unusable, not its mode.
                QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
            }
        }
        // The exit status is not compared with a fixed number, since findings such as the udev
        // rules depend on the machine.
        const QvtoolRun run = runQvtool({QStringLiteral("doctor")}, {}, env);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each line is taken as a copy because the placeholders are replaced in it: "BIN/avrdude"
        // becomes the path of avrdude in the scratch bin folder.
        for (QString line : expected) {
            line.replace(QStringLiteral("BIN"), bin).replace(QStringLiteral("ETC"), scratch.path() + QStringLiteral("/etc"));
            line.replace(QStringLiteral("UPDATER"), updater);
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\n--- not in:\n") + run.out));
        }
        // The same findings as one JSON document, with the same exit status.
        const QvtoolRun json = runQvtool({QStringLiteral("doctor"), QStringLiteral("--json")}, {}, env);
        QCOMPARE(json.exitCode, run.exitCode);
        QCOMPARE(json.out.count(QLatin1Char('\n')), 1);
        // Text that is no JSON gives an empty object here, whose version reads as 0, so the next
        // check fails.
        const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(document.value(QStringLiteral("version")).toInt(), 1);
        QStringList fromJson;
        int problems = 0;
        for (const QJsonValue &finding : document.value(QStringLiteral("findings")).toArray()) {
            const QString level = finding.toObject().value(QStringLiteral("level")).toString();
            // Rebuilds the text line from its two parts: "note" is padded to eight characters and
            // the text follows, as in "note    avrdude: not installed".
            fromJson << level.leftJustified(8) + finding.toObject().value(QStringLiteral("text")).toString();
            problems += level == QLatin1String("problem");
        }
        // Lines that do not begin with a level word are left out. Comparing the whole lists also
        // checks the order and that neither form has a finding the other lacks.
        QCOMPARE(fromJson, lines.filter(QRegularExpression(QStringLiteral("^(ok|note|problem) "))));
        QCOMPARE(document.value(QStringLiteral("problems")).toInt(), problems);
        // Notes alone must not clear the flag unless they also change the exit status: the two
        // have to agree in every row.
        QCOMPARE(document.value(QStringLiteral("allWell")).toBool(), run.exitCode == 0);
        // Reporting downloads nothing and makes no folder.
        QVERIFY(!QFileInfo::exists(updater + QStringLiteral("/updater.zip")));
        // The "foreign" row made the documents folder itself, so only the other rows can show that
        // doctor made none.
        if (setup != QLatin1String("foreign"))
            QVERIFY(!QFileInfo::exists(docs));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("doctor with an argument") << QStringList{"doctor", "--port", "x"} << "qvtool doctor: unknown option \"--port\"\n";
        QTest::newRow("udev-rules with another option") << QStringList{"udev-rules", "--force"}
                                                        << "qvtool udev-rules: unknown option \"--force\"\n";
        // The expected text stops before the cause, as the test compares only the beginning. A
        // missing folder gives status 2 here, whereas a full disk gives 1 in
        // test_qvtool_files.cpp.
        QTest::newRow("udev-rules into a missing folder")
            << QStringList{"udev-rules", "--output", "/nonexistent-qv/70.rules"} << "qvtool udev-rules: cannot write /nonexistent-qv/70.rules";
    }

    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        const QvtoolRun run = runQvtool(args);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(err) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    }

    void udevRulesGoToStandardOutputOrWholeIntoAFile()
    {
        const QvtoolRun printed = runQvtool({QStringLiteral("udev-rules")});
        QCOMPARE(printed.exitCode, 0);
        // systemd gives the user logged in at the machine access to devices with this tag.
        QVERIFY(printed.out.contains(QStringLiteral("TAG+=\"uaccess\"")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("70-qv-device.rules"));
        const QvtoolRun written = runQvtool({QStringLiteral("udev-rules"), QStringLiteral("--output"), path});
        QCOMPARE(written.exitCode, 0);
        QCOMPARE(written.out, QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The printed rules serve as the reference, so the file must hold the same text to the
        // last character, with nothing cut off or added.
        QCOMPARE(QString::fromUtf8(file.readAll()), printed.out);
    }
};

QTEST_GUILESS_MAIN(TestQvtoolDoctor)
#include "test_qvtool_doctor.moc"
