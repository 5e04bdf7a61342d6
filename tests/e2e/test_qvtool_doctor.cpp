// qvtool doctor and udev-rules as a user runs them: lines, exit statuses, and no bytes to a device.
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtool;

class TestQvtoolDoctor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void doctorNamesEachKeypadPortAndWhetherItOpens()
    {
        SimDevice sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString missing = QStringLiteral("/dev/qv-no-such-port");
        const QvtoolRun run = runQvtool({QStringLiteral("doctor")}, {},
                                        {{QStringLiteral("QV_EXTRA_PORTS"), sim.portName() + QLatin1Char(':') + missing}});
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(QStringLiteral("ok      port %1: keypad, can be opened").arg(sim.portName())), qPrintable(run.out));
        QVERIFY2(lines.contains(QStringLiteral("problem port %1: keypad, cannot be opened: no serial port named %1 (is the device plugged in?)")
                                    .arg(missing)),
                 qPrintable(run.out));
        // Every check has its line, and the verdict is one line on standard error.
        for (const char *topic : {"udev rules", "ModemManager"})
            QVERIFY2(run.out.contains(QLatin1String(topic)), qPrintable(run.out));
        QVERIFY2(run.err.startsWith(QStringLiteral("qvtool doctor: ")) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("all is well")));
        // Opening a port to see whether it opens sends the device nothing.
        QCOMPARE(sim.receivedCommands(), QStringList());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("doctor with an argument") << QStringList{"doctor", "--port", "x"} << "qvtool doctor: takes no arguments\n";
        QTest::newRow("udev-rules with another option") << QStringList{"udev-rules", "--force"}
                                                        << "qvtool udev-rules: unknown option \"--force\"\n";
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
        QVERIFY(printed.out.contains(QStringLiteral("TAG+=\"uaccess\"")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("70-qv-device.rules"));
        const QvtoolRun written = runQvtool({QStringLiteral("udev-rules"), QStringLiteral("--output"), path});
        QCOMPARE(written.exitCode, 0);
        QCOMPARE(written.out, QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), printed.out);
    }
};

QTEST_GUILESS_MAIN(TestQvtoolDoctor)
#include "test_qvtool_doctor.moc"
