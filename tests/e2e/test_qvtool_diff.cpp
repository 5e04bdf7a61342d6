// qvtool diff over every pair of sources (a simulated Kiro in real time, a preset, a backup and a
// snapshot): one line per difference, and the exit status of diff(1).
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using qv::test::QvtoolRun;
using qv::test::SimDevice;

namespace {

// Serves both as the folder name under the history and as the value given to --snapshot, so the
// two cannot drift apart.
const QString SnapshotId = QStringLiteral("20261218-074512-123");

// QV_DOCUMENTS_DIR has to be set for the test run. Without it the path would be /qvsettingtool,
// directly below the file system root.
QString userFolder()
{
    return qEnvironmentVariable("QV_DOCUMENTS_DIR") + QStringLiteral("/qvsettingtool");
}

// Creates the parent folders and replaces any earlier content. Returns false when the file cannot
// be opened or written.
bool writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // write() gives -1 on an error, so writing an empty text, 0 bytes, still counts as success.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

// A file that cannot be opened reads as an empty string, so callers have to check what they got.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// initTestCase prepares one simulator and four sources that agree except for the preset "other".
// pairs, json and problems share them and must leave them unchanged, since the expected lines are
// computed only once. untidyDevices starts simulators of its own.
class TestQvtoolDiff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A Kiro, a preset of what its channel A holds ("same"), one with key 1 and the mode changed
    // ("other"), a backup of the device and the same backup as a snapshot of the history.
    void initTestCase()
    {
        // The folders were created with the object, where a failure could not be reported, so it
        // is checked before their paths are used.
        QVERIFY2(m_config.isValid() && m_work.isValid(), "no temporary folders");
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path()); // English, whatever this machine prefers
        // What an earlier run left would make "save-as" ask before writing over it.
        QDir(userFolder()).removeRecursively();
        // Runs for the whole class. The port name is asked for only after this start.
        QVERIFY2(m_sim.start(), qPrintable(m_sim.errorText()));
        // Reads channel A from the device and stores it as the preset "same", which the edited
        // copy below is made from.
        QvtoolRun run = qvtool({"preset", "save-as", "--port", m_sim.portName(), "--model", "qv-kiro", "--channel", "A", "same"});
        QCOMPARE(run.exitCode, 0);
        const QString presets = userFolder() + QStringLiteral("/preset/qv-kiro/");
        QStringList lines = readFile(presets + "same").split('\n');
        QVERIFY(lines.size() > 2);
        // Lines have the form "1 :_ b", and this takes what follows the separator. The result is
        // empty when the key is not assigned.
        const QString key1 = lines.at(1).section(QStringLiteral(" :_ "), 1);
        int modeLine = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).startsWith(QStringLiteral("mode :_ ")))
                modeLine = i;
        // Fails when no mode line was found, before the index is used.
        QVERIFY(modeLine > 0);
        const int mode = lines.at(modeLine).section(QStringLiteral(" :_ "), 1).toInt();
        // Chosen so that it differs from the present key in every case: "b" becomes "c", anything
        // else becomes "b".
        const QString newKey = key1 == QLatin1String("b") ? QStringLiteral("c") : QStringLiteral("b");
        lines[1] = QStringLiteral("1 :_ ") + newKey;
        // Steps to the next of four modes and wraps round, so 3 becomes 0 and the value is sure to
        // change.
        lines[modeLine] = QStringLiteral("mode :_ %1").arg((mode + 1) % 4);
        QVERIFY(writeFile(presets + "other", lines.join('\n')));
        // Indexed by the mode number stored in the preset.
        const QStringList modes{"Game", "Work", "Mouse", "Pad"};
        // The lines diff must print for "same" against "other", the key before the mode. With mode
        // 0 the second one is "Mode: Game → Work". An unassigned key is shown as "(no key)".
        m_expected = QStringList{QStringLiteral("1: %1 \u2192 %2").arg(key1.isEmpty() ? QStringLiteral("(no key)") : key1, newKey),
                                 QStringLiteral("Mode: %1 \u2192 %2").arg(modes.value(mode), modes.value((mode + 1) % 4))};

        m_backup = m_work.filePath(QStringLiteral("backup"));
        // No channel is named, so the backup covers the whole device; later rows compare its
        // channel B as well.
        QCOMPARE(qvtool({"backup", "--port", m_sim.portName(), m_backup}).exitCode, 0);
        const QString snapshot = userFolder() + QStringLiteral("/history/qv-kiro/") + SnapshotId;
        QVERIFY(QDir().mkpath(snapshot));
        // Copies the plain files one by one. QFile::copy does not overwrite, which works because
        // the user folder was cleared at the start.
        for (const QString &name : QDir(m_backup).entryList(QDir::Files))
            QVERIFY(QFile::copy(m_backup + '/' + name, snapshot + '/' + name));
        // The file that a snapshot has in addition to a backup's files.
        QVERIFY(writeFile(snapshot + QStringLiteral("/snapshot.json"),
                          QStringLiteral("{\"format\": 1, \"action\": \"presetLoad\", \"date\": \"2026-12-18T07:45:12Z\", "
                                         "\"channels\": [\"A\", \"B\"]}")));
    }

    // Each pair of sources, equal and different: the order given is current, then new.
    void pairs_data()
    {
        // @port and @backup are placeholders that pairs() fills in. Rows named with "=" expect no
        // output and status 0; those with "/" expect the two prepared differences.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("differs");
        QTest::addColumn<bool>("reversed"); // "other" is given first
        const QString port = QStringLiteral("@port");
        QTest::newRow("device = preset") << QStringList{"--port", port, "--channel", "A", "--preset", "same"} << false << false;
        QTest::newRow("device / preset") << QStringList{"--port", port, "--channel", "A", "--preset", "other"} << true << false;
        QTest::newRow("preset / preset") << QStringList{"--model", "qv-kiro", "--preset", "same", "--preset", "other"} << true << false;
        // The sources are swapped, so each expected line must have its two values swapped too.
        QTest::newRow("preset / preset, reversed") << QStringList{"--model", "qv-kiro", "--preset", "other", "--preset", "same"} << true << true;
        QTest::newRow("backup = device") << QStringList{"--backup", "@backup", "--channel", "A", "--port", port} << false << false;
        QTest::newRow("backup / preset") << QStringList{"--backup", "@backup", "--channel", "A", "--preset", "other"} << true << false;
        QTest::newRow("snapshot = device") << QStringList{"--snapshot", SnapshotId, "--port", port, "--channel", "A"} << false << false;
        // No channel is given although the snapshot holds two; the expected differences are those
        // of channel A.
        QTest::newRow("snapshot / preset") << QStringList{"--snapshot", SnapshotId, "--preset", "other"} << true << false;
        QTest::newRow("snapshot = backup") << QStringList{"--snapshot", SnapshotId, "--backup", "@backup"} << false << false;
        // The presets only cover channel A, so this row is the one here that compares channel B.
        QTest::newRow("backup B = device B") << QStringList{"--backup", "@backup", "--port", port, "--channel", "B"} << false << false;
    }
    void pairs()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, differs);
        QFETCH(bool, reversed);
        args.replaceInStrings(QStringLiteral("@port"), m_sim.portName()).replaceInStrings(QStringLiteral("@backup"), m_backup);
        const QvtoolRun run = qvtool(QStringList{"diff"} + args);
        // Even a comparison that reads the device prints no progress here, so scripts see a silent
        // standard error.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, differs ? 1 : 0);
        QStringList expected = differs ? m_expected : QStringList();
        if (reversed) {
            // Turns "Mode: Game → Work" into "Mode: Work → Game": the name before the colon stays,
            // and the sides around the arrow change places.
            for (QString &line : expected) {
                const QString name = line.section(QStringLiteral(": "), 0, 0);
                const QStringList sides = line.section(QStringLiteral(": "), 1).split(QStringLiteral(" \u2192 "));
                line = name + QStringLiteral(": ") + sides.value(1) + QStringLiteral(" \u2192 ") + sides.value(0);
            }
        }
        // Splitting an empty string gives a list with one empty entry, so no output has to be
        // mapped to an empty list by hand.
        QCOMPARE(run.out.isEmpty() ? QStringList() : run.out.split('\n'), expected);
    }

    // One document for scripts: the sources, and each difference with its key and values.
    void json()
    {
        // Neither a model nor a channel is given, yet the document must name qv-kiro and channel
        // A.
        const QvtoolRun run = qvtool({"diff", "--port", m_sim.portName(), "--preset", "other", "--json"});
        QCOMPARE(run.exitCode, 1);
        const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(root.value("version").toInt(), 1);
        QCOMPARE(root.value("model").toString(), QStringLiteral("qv-kiro"));
        // The default is true, so a document without "equal" fails here instead of passing as
        // false.
        QCOMPARE(root.value("equal").toBool(true), false);
        QCOMPARE(root.value("current").toObject().value("source").toString(), QStringLiteral("port"));
        QCOMPARE(root.value("current").toObject().value("channel").toString(), QStringLiteral("A"));
        QCOMPARE(root.value("new").toObject().value("name").toString(), QStringLiteral("other"));
        const QJsonArray differences = root.value("differences").toArray();
        // The same two differences as in the text form and in the same order, key 1 first and then
        // the mode.
        QCOMPARE(differences.size(), 2);
        QCOMPARE(differences.at(0).toObject().value("kind").toString(), QStringLiteral("slot"));
        QCOMPARE(differences.at(0).toObject().value("key").toString(), QStringLiteral("1"));
        const QJsonObject mode = differences.at(1).toObject();
        QCOMPARE(mode.value("kind").toString(), QStringLiteral("parameter"));
        QCOMPARE(mode.value("key").toString(), QStringLiteral("mode"));
        // The same step as in initTestCase, so a current mode of 3 must come with a new one of 0.
        // Two missing values fail as well, because both read as 0.
        QCOMPARE((mode.value("currentValue").toInt() + 1) % 4, mode.value("newValue").toInt());
    }

    // A problem is 2 and one line on standard error, never a difference.
    void problems_data()
    {
        // "says" is a fragment of the message, which ties each row to its own reason and not just
        // to status 2.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("one source") << QStringList{"--preset", "same", "--model", "qv-kiro"} << "give two of";
        QTest::newRow("three sources") << QStringList{"--preset", "same", "--preset", "other", "--backup", "@backup"} << "give two of";
        QTest::newRow("two presets, no model") << QStringList{"--preset", "same", "--preset", "other"} << "need --model";
        QTest::newRow("no such snapshot") << QStringList{"--snapshot", "20990101-000000-000", "--preset", "same"} << "no snapshot";
        // A value with path parts must get the same answer as an unknown snapshot.
        QTest::newRow("snapshot outside the history") << QStringList{"--snapshot", "../preset", "--preset", "same"} << "no snapshot";
        // The backup holds channels A and B, so C is a valid request that this backup cannot
        // serve.
        QTest::newRow("channel the backup lacks") << QStringList{"--backup", "@backup", "--channel", "C", "--preset", "same"} << "holds no channel";
        // @work exists, but the backup is a folder inside it, so the work folder itself is not
        // one.
        QTest::newRow("no backup") << QStringList{"--backup", "@work", "--preset", "same"} << "no backup folder";
        QTest::newRow("no preset") << QStringList{"--backup", "@backup", "--preset", "missing"} << "no preset";
        QTest::newRow("device gone") << QStringList{"--port", "/dev/qv-no-such-port", "--preset", "same"} << "/dev/qv-no-such-port";
    }
    void problems()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        args.replaceInStrings(QStringLiteral("@backup"), m_backup).replaceInStrings(QStringLiteral("@work"), m_work.path());
        const QvtoolRun run = qvtool(QStringList{"diff"} + args);
        QCOMPARE(run.exitCode, 2);
        // Standard output stays empty, so a script reading it cannot take a problem for a
        // difference.
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QStringLiteral("qvtool diff: ")) && run.err.contains(says) && !run.err.contains('\n'),
                 qPrintable(run.err));
    }

    // Devices in an untidy state: an erased one (every cell 255) and one that splits its answers
    // read the same each time, so a backup of them equals the device; one that vanishes during
    // the dump is a problem (2), not a difference.
    void untidyDevices_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("erased") << QStringList{"--erased"} << 0;
        QTest::newRow("split answers") << QStringList{"--split-answers"} << 0;
        QTest::newRow("vanishes mid-read") << QStringList{"--vanish-after-bytes", "40"} << 2;
    }
    void untidyDevices()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(int, exitCode);
        // Named after the row, because a backup refuses a folder that already exists.
        const QString backup = m_work.filePath(QStringLiteral("untidy-") + QString::fromLatin1(QTest::currentDataTag()));
        {
            // A device that vanishes could not be backed up in full, so that row makes its backup
            // from an ordinary one. The other rows use their own options here too.
            SimDevice sim(QStringLiteral("qv-kiro"), simArgs.contains("--vanish-after-bytes") ? QStringList() : simArgs);
            QVERIFY2(sim.start(), qPrintable(sim.errorText()));
            QCOMPARE(qvtool({"backup", "--port", sim.portName(), backup}).exitCode, 0);
        }
        // A second simulator plays the same device again. The equal rows rely on the same options
        // giving the same memory at each start.
        SimDevice sim(QStringLiteral("qv-kiro"), simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = qvtool({"diff", "--backup", backup, "--channel", "B", "--port", sim.portName(), "--model", "qv-kiro"});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QString());
        // The && belongs to the second branch of the conditional: status 0 needs an empty standard
        // error, any other status one line with the command's prefix.
        QVERIFY2(exitCode == 0 ? run.err.isEmpty() : run.err.startsWith(QStringLiteral("qvtool diff: ")) && !run.err.contains('\n'),
                 qPrintable(run.err));
    }

private:
    // Passes m_env to every run, so it must not be called before initTestCase has filled in the
    // configuration folder.
    QvtoolRun qvtool(const QStringList &args) { return qv::test::runQvtoolOnDevice(args, {}, m_env); }

    QTemporaryDir m_config;
    QTemporaryDir m_work;
    QHash<QString, QString> m_env;
    // Created with the object but started by initTestCase, so it has no port to use before that.
    SimDevice m_sim{QStringLiteral("qv-kiro")};
    QString m_backup;
    // Written in the order "same", then "other"; pairs() turns the values round for the reversed
    // row.
    QStringList m_expected;
};

QTEST_GUILESS_MAIN(TestQvtoolDiff)
#include "test_qvtool_diff.moc"
