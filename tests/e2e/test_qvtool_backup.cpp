// qvtool backup and restore against the device simulator, in real time.
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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

// Gives an empty string for text that ends in a newline, so it relies on the output arriving
// without a final one.
QString lastLine(const QString &text)
{
    return text.split('\n').last();
}

} // namespace

// Every test has its own temporary folder and simulator. The runs expect exit status 0 for
// success, 1 when the device lets the operation down and 2 when the request itself is refused.
class TestQvtoolBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The runs build on each other: the folder made by the first backup is the one the second is
    // refused for and the restore reads.
    void backupAndRestore()
    {
        QTemporaryDir work;
        // Only a path at this point. The backup has to create the folder itself, because it
        // refuses one that exists.
        const QString folder = work.filePath("vell");
        SimDevice sim("qv-vell");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString port = sim.portName();

        QvtoolRun run = qvtool({"backup", "--port", port, folder});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "Backup saved in " + folder + ".");
        QVERIFY(QFile::exists(folder + "/manifest.json"));
        QVERIFY(QFile::exists(folder + "/channel-A"));
        // Progress goes to standard error, and its last line must show every channel done; this
        // model has just one.
        QCOMPARE(lastLine(run.err), QStringLiteral("qvtool backup: 1/1 channels"));

        // The folder is taken now: refused, and the backup stays as it was.
        run = qvtool({"backup", "--port", port, "--model", "qv-vell", folder});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("already exists"), qPrintable(run.err));

        run = qvtool({"restore", "--port", port, folder});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Restored channels: A"));

        // The summaries as JSON documents; the progress stays on standard error.
        const QString second = work.filePath("vell-json");
        run = qvtool({"backup", "--port", port, "--json", second});
        QCOMPARE(run.exitCode, 0);
        // Compared as objects, so key order and spacing do not matter but an extra or missing key
        // fails. Any other text on standard output would break the parsing and leave an empty
        // object.
        QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object(),
                 (QJsonObject{{"version", 1}, {"model", "qv-vell"}, {"variant", "std"}, {"folder", second}, {"channels", QJsonArray{"A"}}}));
        QVERIFY(QFile::exists(second + "/manifest.json"));
        run = qvtool({"restore", "--port", port, "--json", second});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object(),
                 (QJsonObject{{"version", 1}, {"model", "qv-vell"}, {"folder", second}, {"restored", QJsonArray{"A"}}}));
    }

    // A restore that does not go in whole: one line on standard error (after the progress),
    // what went wrong on each channel only under --verbose.
    void failedRestoreIsOneLine()
    {
        QTemporaryDir work;
        const QString memory = work.filePath("memory.json");
        QFile json(memory);
        QVERIFY(json.open(QIODevice::WriteOnly));
        // The value has to differ from a fresh device's, or the stuck cell below would already
        // hold what the restore writes and nothing would fail.
        json.write(R"({"100": 98})"); // slot 1 of channel A holds "b", not what a fresh device holds
        // Closing flushes the text to disk before the simulator is given the file.
        json.close();
        const QString folder = work.filePath("vell");
        {
            // Lives only inside this block, so the configured simulator is gone before the worn
            // one starts.
            SimDevice configured("qv-vell", {"--memory", memory});
            QVERIFY2(configured.start(), qPrintable(configured.errorText()));
            QCOMPARE(qvtool({"backup", "--port", configured.portName(), folder}).exitCode, 0);
        }
        // Cell 100 does not take new values, so the 98 from the backup cannot be stored.
        SimDevice worn("qv-vell", {"--stuck-cells", "100"});
        QVERIFY2(worn.start(), qPrintable(worn.errorText()));

        QvtoolRun run = qvtool({"restore", "--port", worn.portName(), folder});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QStringList lines = run.err.split('\n');
        static const QRegularExpression progress(QStringLiteral("^qvtool restore: \\d+/\\d+ channels$"));
        // How many progress lines appear does not matter here. They are taken out, and exactly one
        // line must remain.
        lines.removeIf([](const QString &line) { return progress.match(line).hasMatch(); });
        QCOMPARE(lines, QStringList{QStringLiteral("qvtool restore: Not restored: A")});

        // The cell is still stuck, so the same restore fails again, now with the detail line
        // straight after the summary.
        run = qvtool({"restore", "--verbose", "--port", worn.portName(), folder});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("qvtool restore: Not restored: A\nqvtool restore: Channel A: Not taken by the device: 1"),
                 qPrintable(run.err));
    }

    // PORT and DIR are placeholders that refusals() replaces with the simulator's port and an
    // existing, empty temporary folder.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("backup without a folder") << QStringList{"backup", "--port", "PORT"} << 2 << "give --port P and one DIR";
        QTest::newRow("unknown option") << QStringList{"restore", "--port", "PORT", "--fast", "DIR"} << 2 << "unknown option \"--fast\"";
        QTest::newRow("restore of a folder that is no backup")
            << QStringList{"restore", "--port", "PORT", "--model", "qv-kiro", "DIR"} << 2 << "holds no manifest.json";
        // The arguments are valid here, so the status is 1 and not 2. DIR/new is used because a
        // backup into the existing DIR would be refused before the device is read.
        QTest::newRow("silent device") << QStringList{"backup", "--port", "PORT", "--model", "qv-kiro", "DIR/new"} << 1
                                       << "channel A could not be read completely";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir work;
        // Bound to the row's name: renaming the row without changing this would start an answering
        // device.
        const bool silent = QString(QTest::currentDataTag()) == "silent device";
        SimDevice sim("qv-kiro", silent ? QStringList{"--silent"} : QStringList());
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // Replaces the text inside each argument, so "DIR/new" becomes a path below the work
        // folder. The match is case-sensitive, which leaves "--port" alone.
        args.replaceInStrings("PORT", sim.portName());
        args.replaceInStrings("DIR", work.path());
        const QvtoolRun run = qvtool(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // With --model the device is asked which model it is; nothing else is sent.
        if (!silent)
            QCOMPARE(sim.receivedCommands(), args.contains("--model") ? QStringList{"ready;"} : QStringList());
        // A refused or failed command leaves nothing behind, not even a partly written DIR/new or
        // a hidden file.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestQvtoolBackup)
#include "test_qvtool_backup.moc"
