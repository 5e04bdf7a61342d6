// qvtool backup and restore against the device simulator, in real time.
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtoolOnDevice;

namespace {

QvtoolRun qvtool(const QStringList &args)
{
    return runQvtoolOnDevice(args);
}

QString lastLine(const QString &text)
{
    return text.split('\n').last();
}

} // namespace

class TestQvtoolBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backupAndRestore()
    {
        QTemporaryDir work;
        const QString folder = work.filePath("vell");
        SimDevice sim("qv-vell");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString port = sim.portName();

        QvtoolRun run = qvtool({"backup", "--port", port, folder});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "Backup saved in " + folder + ".");
        QVERIFY(QFile::exists(folder + "/manifest.json"));
        QVERIFY(QFile::exists(folder + "/channel-A"));
        QCOMPARE(lastLine(run.err), QStringLiteral("qvtool backup: 1/1 channels"));

        // The folder is taken now: refused, and the backup stays as it was.
        run = qvtool({"backup", "--port", port, "--model", "qv-vell", folder});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("already exists"), qPrintable(run.err));

        run = qvtool({"restore", "--port", port, folder});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Restored channels: A"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("backup without a folder") << QStringList{"backup", "--port", "PORT"} << 2 << "give --port P and one DIR";
        QTest::newRow("unknown option") << QStringList{"restore", "--port", "PORT", "--fast", "DIR"} << 2 << "unknown option \"--fast\"";
        QTest::newRow("restore of a folder that is no backup")
            << QStringList{"restore", "--port", "PORT", "--model", "qv-kiro", "DIR"} << 2 << "holds no manifest.json";
        QTest::newRow("silent device") << QStringList{"backup", "--port", "PORT", "--model", "qv-kiro", "DIR/new"} << 1
                                       << "channel A could not be read completely";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir work;
        const bool silent = QString(QTest::currentDataTag()) == "silent device";
        SimDevice sim("qv-kiro", silent ? QStringList{"--silent"} : QStringList());
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        args.replaceInStrings("PORT", sim.portName());
        args.replaceInStrings("DIR", work.path());
        const QvtoolRun run = qvtool(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // With --model the device is asked which model it is; nothing else is sent.
        if (!silent)
            QCOMPARE(sim.receivedCommands(), args.contains("--model") ? QStringList{"ready;"} : QStringList());
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestQvtoolBackup)
#include "test_qvtool_backup.moc"
