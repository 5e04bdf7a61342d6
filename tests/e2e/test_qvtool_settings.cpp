// qvtool's settings commands against the device simulator, in real time.
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTest>

using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtoolOnDevice;

namespace {

// Runs qvtool with the output trimmed; writes to the device simulator run in real time.
QvtoolRun qvtool(const QStringList &args, const QByteArray &input = {})
{
    return runQvtoolOnDevice(args, input);
}

// The commands after the channel reads, which every command that writes makes first; all of
// them, proven by a marker (qvtool may end before the simulator has logged its last write).
QStringList writes(const SimDevice &sim)
{
    QStringList commands = sim.commandsBeforeMarker();
    commands.removeIf([](const QString &c) {
        return c == "version" || c == "keyboard" || c == "releaseWait" || c == "ready;" || c == "marker;" || c.startsWith("read")
               || c.startsWith("channel");
    });
    return commands;
}

QString presetPath(const QString &modelId, const QString &name)
{
    return qEnvironmentVariable("QV_DOCUMENTS_DIR") + "/qvsettingtool/preset/" + modelId + "/" + name;
}

} // namespace

class TestQvtoolSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QDir(qEnvironmentVariable("QV_DOCUMENTS_DIR") + "/qvsettingtool").removeRecursively();
    }

    void setKeyAndParameters()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString port = sim.portName();

        // Without --model the device is asked which model it is.
        QvtoolRun run = qvtool({"set-key", "--port", port, "--channel", "B", "--slot", "Right", "L-Shift + a"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Right : L-Shift + a"));
        QCOMPARE(sim.receivedCommands().first(), QStringLiteral("ready;"));

        run = qvtool({"set", "--port", port, "--model", "qv-kiro", "--channel", "B", "mode", "Mouse"});
        QCOMPARE(run.exitCode, 0);
        run = qvtool({"set", "--port", port, "--model", "qv-kiro", "--channel", "B", "ledB", "Green"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(writes(sim), QStringList({"24097;", "290129;", "5400;", "complete;", "2982;", "complete;", "906255;",
                                           "complete;"}));
    }

    // Values the screen could not send are refused with its message: the device is only asked
    // which model it is (--model is checked against it), nothing else.
    void refusedValuesWriteNothing_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("release time 101") << "qv-ravo" << QStringList{"set", "--channel", "1", "releaseWait", "101"}
                                          << "Time must be less than 100.";
        QTest::newRow("release time 1.5") << "qv-ravo" << QStringList{"set", "--channel", "1", "releaseWait", "1.5"}
                                          << "Enter the number.";
        QTest::newRow("entry not in the list") << "qv-kiro" << QStringList{"set", "--channel", "A", "senseFwd", "Fast"}
                                               << "is not an entry of senseFwd";
        QTest::newRow("setting the model lacks") << "qv-morv" << QStringList{"set", "--channel", "A", "mode", "Game"}
                                                 << "has no setting";
        QTest::newRow("unsafe preset name") << "qv-kiro" << QStringList{"preset", "save-as", "--channel", "A", "../x"}
                                            << "Enter a file name";
        // A negative number is a value to refuse, not an unknown option.
        QTest::newRow("negative speed") << "qv-kiro" << QStringList{"set", "--channel", "A", "mouseVel", "-1"}
                                        << "mouseVel takes";
    }
    void refusedValuesWriteNothing()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        SimDevice sim(model);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        args.insert(args.first() == "preset" ? 2 : 1, "--port");
        args.insert(args.first() == "preset" ? 3 : 2, sim.portName());
        args << "--model" << model;
        const QvtoolRun run = qvtool(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A preset name is refused before the device is asked anything.
        QCOMPARE(sim.receivedCommands(), args.first() == "preset" ? QStringList() : QStringList{QStringLiteral("ready;")});
    }

    void clearKeys()
    {
        SimDevice sim("qv-vell");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QStringList args{"clear-keys", "--port", sim.portName(), "--model", "qv-vell", "--channel", "A"};
        QvtoolRun run = qvtool(args, "n\n");
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(writes(sim), QStringList());

        run = qvtool(args + QStringList{"--yes"});
        QCOMPARE(run.exitCode, 0);
        QStringList expected;
        for (int slot = 0; slot < 5; ++slot)
            expected << QString::number(100 + slot) + "0;" << QString::number(150 + slot) + "0;"
                     << QString::number(400 + slot) + "0;" << "complete;";
        // The whole list on failure: a list compare names only the sizes.
        QVERIFY2(writes(sim) == expected, qPrintable(sim.receivedCommands().join(u' ')));
        QCOMPARE(writes(sim), expected);
    }

    void presets()
    {
        SimDevice first("qv-ravo");
        QVERIFY2(first.start(), qPrintable(first.errorText()));
        QvtoolRun run = qvtool({"set-key", "--port", first.portName(), "--model", "qv-ravo", "--channel", "3", "--slot", "2", "Pad1"});
        QCOMPARE(run.exitCode, 0);
        run = qvtool({"preset", "save-as", "--port", first.portName(), "--model", "qv-ravo", "--channel", "3", "game"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Preset file saved."));
        QFile file(presetPath("qv-ravo", "game"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY(saved.startsWith("qv-ravo\n1 :_ "));
        QVERIFY(saved.contains("\n2 :_ Pad1\n"));
        QVERIFY(!saved.endsWith('\n'));

        run = qvtool({"preset", "list", "--model", "qv-ravo"});
        QCOMPARE(run.out, QStringLiteral("game"));
        run = qvtool({"preset", "list", "--model", "qv-ravo", "--json"});
        QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object(),
                 (QJsonObject{{"version", 1}, {"model", "qv-ravo"}, {"presets", QJsonArray{"game"}}}));

        // Loaded onto another device, into channel 5; one that clears its channel on the prepare
        // command, so the load ends with the whole write.
        SimDevice second("qv-ravo", {"--reset-on-prepare"});
        QVERIFY2(second.start(), qPrintable(second.errorText()));
        run = qvtool({"preset", "load", "--port", second.portName(), "--model", "qv-ravo", "--channel", "5", "game"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Preset file loaded."));
        const QStringList loaded = writes(second);
        QCOMPARE(loaded.first(), QStringLiteral("00990;"));
        const QStringList whole = loaded.mid(loaded.lastIndexOf("00990;"));
        QCOMPARE(whole.mid(5, 4), QStringList({"14010;", "24010;", "24510;", "64011;"}));
        QCOMPARE(second.cells().value(1401), 0);
        QCOMPARE(second.cells().value(6401), 1);

        // A preset of another model is refused with Ravo's two-line text, nothing written.
        QDir().mkpath(QFileInfo(presetPath("qv-ravo", "kiro")).path());
        QFile foreign(presetPath("qv-ravo", "kiro"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("qv-kiro\n1 :_ a");
        foreign.close();
        // On a loaded machine the device may still be taking the last commands of the load: they
        // come before a marker sent now, and the marker itself is the last one before the run.
        const qsizetype before = second.commandsBeforeMarker().size() + 1;
        run = qvtool({"preset", "load", "--port", second.portName(), "--model", "qv-ravo", "--channel", "5", "kiro"});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, QStringLiteral("Error:\nThe preset file is not for this device."));
        // Only asked which model it is (--model is checked against it).
        QCOMPARE(second.commandsBeforeMarker().mid(before), QStringList{QStringLiteral("ready;")});

        run = qvtool({"preset", "delete", "--model", "qv-ravo", "game"}, "n\n");
        QCOMPARE(run.exitCode, 2);
        QVERIFY(QFile::exists(presetPath("qv-ravo", "game")));
        run = qvtool({"preset", "delete", "--model", "qv-ravo", "game", "--yes"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QFile::exists(presetPath("qv-ravo", "game")));
    }

    // Saving over a preset file asks first: without --yes or a typed "y" the file keeps its
    // bytes, nothing is written to the device, and the refusal is exit 2.
    void presetSaveAsOverAFileAsks_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("n typed") << QStringList{} << QByteArray("n\n") << 2;
        QTest::newRow("y typed") << QStringList{} << QByteArray("y\n") << 0;
        QTest::newRow("--yes") << QStringList{"--yes"} << QByteArray() << 0;
    }
    void presetSaveAsOverAFileAsks()
    {
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, typed);
        QFETCH(int, exitCode);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString path = presetPath("qv-kiro", "mine");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("qv-kiro\nold") > 0);
        file.close();
        const QvtoolRun run = qvtool(QStringList{"preset", "save-as", "--port", sim.portName(), "--model", "qv-kiro", "--channel", "A"}
                                         + extra + QStringList{"mine"},
                                     typed);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out.startsWith("Overwrite the preset file \"mine\"? [y/N]"), extra.isEmpty());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll() == "qv-kiro\nold", exitCode != 0);
        if (exitCode != 0)
            QCOMPARE(run.err, QStringLiteral("qvtool preset save-as: not confirmed, nothing written"));
        QCOMPARE(writes(sim), QStringList());
        QVERIFY(QFile::remove(path));
    }

    // The device answered; the folder did not take the file: the folder is named, not the port.
    void presetThatCannotBeSavedNamesTheFolder()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // A folder where the file should go (permissions alone do not stop every user).
        QVERIFY(QDir().mkpath(presetPath("qv-kiro", "blocked")));
        const QvtoolRun run = qvtool({"preset", "save-as", "--port", sim.portName(), "--model", "qv-kiro", "--channel", "A", "blocked"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("qvtool preset save-as: Error: The preset file could not be saved."), qPrintable(run.err));
        QVERIFY2(run.err.contains(presetPath("qv-kiro", "blocked") + " is in the way"), qPrintable(run.err));
        QVERIFY2(!run.err.contains("answer"), qPrintable(run.err));
        QVERIFY(QDir().rmdir(presetPath("qv-kiro", "blocked")));
    }

    // A key whose label the device's layout lacks is skipped and named; the device answered all
    // along, so the one line says what was skipped and blames no link.
    void presetWithASkippedKey()
    {
        SimDevice sim("qv-vell");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QDir().mkpath(QFileInfo(presetPath("qv-vell", "odd")).path());
        QFile file(presetPath("qv-vell", "odd"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("qv-vell\n1 :_ a\n2 :_ NoSuchKey\n3 :_ \n4 :_ \n5 :_ \nwheelVel :_ 3");
        file.close();
        const QvtoolRun run = qvtool({"preset", "load", "--port", sim.portName(), "--model", "qv-vell", "odd"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("qvtool preset load: Preset file loaded in part: the lines below were not written. Skipped: 2"));
        QCOMPARE(sim.cells().value(100), 97);
    }
};

QTEST_GUILESS_MAIN(TestQvtoolSettings)
#include "test_qvtool_settings.moc"
