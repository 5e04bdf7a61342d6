// qvtool macro against the device simulator: exit statuses, messages, what reached the device
// (in order) and the slot file left behind.
#include "QvtoolRun.h"
#include "SimDevice.h"
#include "macro/MacroStore.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTest>

using qv::MacroStore;
using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtoolOnDevice;

namespace {

// Each test writes a small macro file, runs qvtool on it and judges the run from outside by exit
// status, stdout and stderr. The write tests also start a SimDevice, pass its port name to qvtool,
// then compare the commands it logged and the slot file that MacroStore's path points to. Slot
// files outlive a single run, so a test first puts the slot it uses into a known state. The show
// tests need no device: they pin the texts a macro turns into, as lines and as JSON, and the
// refusals.
QvtoolRun qvtool(const QStringList &args)
{
    return runQvtoolOnDevice(args);
}

QString slotFile(const QString &model, int slot)
{
    // The path is worked out in the test process, so this process and the qvtool it starts must
    // resolve the same user folder. Otherwise the checks on the slot file would look in the wrong
    // place.
    return MacroStore(MacroStore::folderFor(qv::currentFolderPath(), model)).pathOf(MacroStore::slotFileName(slot));
}

} // namespace

// The macro files given to qvtool live in m_files, which is deleted with the test object. The slot
// files do not: they go to the folder that slotFile() resolves.
class TestQvtoolMacro : public QObject
{
    Q_OBJECT
    QTemporaryDir m_files;

    // Writes the text as UTF-8, which matters for labels such as "é", and returns the path. A name
    // used before is overwritten. The QFile closes on return, so the bytes are on disk before
    // qvtool opens the file. A failure aborts the whole run, since no check would mean anything
    // without its input.
    QString macroFile(const QString &name, const QString &text)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Exit status 0 goes with a written macro, 2 with a refusal and 1 with a device that failed.
    // The "sent" column shows how far qvtool got: "ready;" alone means refused before the layout
    // question, and "keyboard" as the last entry means refused after it but before any macro text.
    void write_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line"); // the start of the result (stdout) or the message (stderr)
        QTest::addColumn<QStringList>("sent");

        // A macro file is the model ID, three header numbers, then one command per line.
        const QString kiroA = "qv-kiro\n1\n1\n0\nWrite Key => a";
        // No --model here. Each macro text is the slot's prefix, a running index and a value: for
        // slot 2 the prefix is "05", so "05497;" is index 4 with 97, the character code of "a".
        // "05510;" is index 5 with the default release wait of 10, and "056000;" closes the macro.
        // Index 2 is not sent.
        QTest::newRow("kiro slot 2, model asked")
            << "qv-kiro" << QStringList{} << kiroA << QStringList{"--slot", "2"} << 0 << "Macro has been written."
            << QStringList{"ready;", "keyboard", "ready;", "0501;", "0511;", "0533;", "05497;", "05510;", "056000;"};
        // Same macro as above, but index 5 now carries 255 in place of the default 10: "005255;".
        QTest::newRow("release wait given")
            << "qv-kiro" << QStringList{} << kiroA << QStringList{"--model", "qv-kiro", "--slot", "1", "--release-wait", "255"}
            << 0 << "Macro has been written." << QStringList{"ready;", "keyboard", "ready;", "0001;", "0011;", "0033;", "00497;", "005255;", "006000;"};
        QTest::newRow("ravo L-Click")
            << "qv-ravo" << QStringList{} << "qv-ravo\n0\n0\n0\nPress Key => L-Click" << QStringList{"--model", "qv-ravo", "--slot", "60"}
            << 0 << "Macro has been written."
            << QStringList{"ready;", "keyboard", "ready;", "59500;", "59510;", "59531;", "595496;", "59551;", "5956000;"};
        // "é" shares a key with "2" on an AZERTY keyboard, so index 4 carries 50, the character
        // code of "2". The next row sends the same label to a device without this memory and is
        // refused.
        QTest::newRow("the device's layout decides the label")
            << "qv-kiro" << QStringList{"--memory", "@azerty"} << "qv-kiro\n1\n1\n0\nWrite Key => é"
            << QStringList{"--model", "qv-kiro", "--slot", "1"} << 0 << "Macro has been written."
            << QStringList{"ready;", "keyboard", "ready;", "0001;", "0011;", "0033;", "00450;", "00510;", "006000;"};
        QTest::newRow("label not in the layout")
            << "qv-kiro" << QStringList{} << "qv-kiro\n1\n1\n0\nWrite Key => é" << QStringList{"--model", "qv-kiro", "--slot", "1"}
            << 2 << "qvtool macro write: Error: \"Write Key => é\": this key is not in the current keyboard layout. Nothing was sent."
            << QStringList{"ready;", "keyboard"};
        // Sixteen waits, one more than the limit of 15. The refusal must come before the first
        // macro text, so that the slot is not left half written.
        QTest::newRow("16 commands")
            << "qv-kiro" << QStringList{} << "qv-kiro\n1\n1\n0" + QString("\nWait msec => 5").repeated(16)
            << QStringList{"--model", "qv-kiro", "--slot", "1"} << 2
            << "qvtool macro write: Error: A macro holds at most 15 commands. Nothing was sent." << QStringList{"ready;", "keyboard"};
        // Only the start of the message is pinned. What counts is that the model in the file is
        // compared before the layout question.
        QTest::newRow("a Vell file on a Kiro")
            << "qv-kiro" << QStringList{} << "qv-vell\n1\n1\n0\nWrite Key => a" << QStringList{"--slot", "1"} << 2
            << "qvtool macro write: " << QStringList{"ready;"};
        QTest::newRow("slot out of range")
            << "qv-kiro" << QStringList{} << kiroA << QStringList{"--model", "qv-kiro", "--slot", "13"} << 2
            << "qvtool macro write: slot 13 is not one of Kiro's slots 1 to 12" << QStringList{"ready;"};
        QTest::newRow("tarn has no slots")
            << "qv-tarn" << QStringList{} << "qv-tarn\n1\n1\n0\nWrite Key => a" << QStringList{"--slot", "1"} << 2
            << "qvtool macro write: Tarn has no macro slots" << QStringList{"ready;"};
        // The device goes away partway through the slot: the value at index 4 arrives, but the
        // release wait and the closing text do not. The macro is incomplete, so no slot file may
        // appear either.
        QTest::newRow("device lost mid-slot")
            << "qv-kiro" << QStringList{"--vanish-after", "6"} << kiroA << QStringList{"--model", "qv-kiro", "--slot", "3"} << 1
            << "qvtool macro write: Fail to write, Please retry."
            << QStringList{"ready;", "keyboard", "ready;", "3001;", "3011;", "3033;", "30497;"};
        // The expected list is empty because write() discards the log of a silent device.
        QTest::newRow("silent device")
            << "qv-kiro" << QStringList{"--silent"} << kiroA << QStringList{"--slot", "1"} << 1
            << "qvtool macro write: " << QStringList{};
    }
    // Runs one row from a clean slot, then checks in turn the exit status, the message, the
    // commands received and the slot file.
    void write()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, simArgs);
        QFETCH(QString, file);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        QFETCH(QStringList, sent);

        // "@azerty" stands for a memory file that is created here, and its path takes the
        // placeholder's position. indexOf gives -1 when a row has none, and the arguments then
        // stay as they are.
        const int memory = int(simArgs.indexOf("@azerty"));
        if (memory >= 0)
            simArgs[memory] = macroFile("azerty.json", R"({"907": 2})");
        SimDevice sim(model, simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // Each row has to pass --slot: without it indexOf gives -1 and the first argument would be
        // read as the slot number.
        const int slot = args.at(args.indexOf("--slot") + 1).toInt();
        // Several rows share slot 1. A copy left by an earlier row would bring up the overwrite
        // question and would also spoil the check at the end that a refused write leaves no file.
        QFile::remove(slotFile(model, slot));

        const QvtoolRun run = qvtool(QStringList{"macro", "write", "--port", sim.portName()} + args
                                     + QStringList{macroFile("macro", file)});
        QCOMPARE(run.exitCode, exitCode);
        // Success is reported on stdout, refusals and failures on stderr.
        const QString &shown = exitCode == 0 ? run.out : run.err;
        QVERIFY2(shown.startsWith(line), qPrintable(shown));
        // qvtool may exit before the simulator has logged its last command, so allow up to two
        // seconds for the expected number.
        sim.waitForCommands(int(sent.size()), 2000);
        QStringList received = sim.receivedCommands();
        if (simArgs.contains("--silent"))
            received.clear(); // it logs "ready;" again and again
        QCOMPARE(received.join(" "), sent.join(" "));
        // The copy must exist after a successful write and must be absent after a refusal or a
        // failure.
        QCOMPARE(QFile::exists(slotFile(model, slot)), exitCode == 0);
    }

    // A slot whose file is there is written over only when confirmed (--yes, or "y" typed); the
    // question comes before the device is asked anything for the write.
    void writingOverASlotAsks_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("nothing typed") << QStringList{} << QByteArray() << 2;
        QTest::newRow("n typed") << QStringList{} << QByteArray("n\n") << 2;
        QTest::newRow("y typed") << QStringList{} << QByteArray("y\n") << 0;
        QTest::newRow("--yes") << QStringList{"--yes"} << QByteArray() << 0;
    }
    // Puts a macro in slot 4, writes another one over it with the row's answer on stdin, and reads
    // the slot file back.
    void writingOverASlotAsks()
    {
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, typed);
        QFETCH(int, exitCode);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString copy = slotFile("qv-kiro", 4);
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        // It differs from the new macro only in the key, "b" against "a", so comparing the bytes
        // shows whether the file was replaced.
        const QByteArray before("qv-kiro\n1\n1\n0\nWrite Key => b");
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
        // Without the close the bytes could still sit in QFile's buffer while qvtool runs.
        file.close();

        const QvtoolRun run = runQvtoolOnDevice(QStringList{"macro", "write", "--port", sim.portName(), "--model", "qv-kiro", "--slot", "4"}
                                                    + extra + QStringList{macroFile("macro", "qv-kiro\n1\n1\n0\nWrite Key => a")},
                                                typed);
        QCOMPARE(run.exitCode, exitCode);
        // The question goes to stdout and comes first even when "y" follows, so the success line
        // leads the output only with --yes.
        QVERIFY2(run.out.startsWith(extra.isEmpty() ? "Slot 4 already holds a macro. Write over it? [y/N]" : "Macro has been written."),
                 qPrintable(run.out));
        QFile written(copy);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Checks both directions: unchanged after a refusal, changed after a confirmed write.
        QCOMPARE(written.readAll() == before, exitCode != 0);
        if (exitCode != 0) {
            QCOMPARE(run.err, QStringLiteral("qvtool macro write: not confirmed, nothing written"));
            // Only the device check of the opening: the layout question and the write never came.
            sim.waitForCommands(1, 2000);
            QCOMPARE(sim.receivedCommands(), QStringList{"ready;"});
        }
    }

    // The device took the macro but the folder did not take its copy: said so, never claimed kept.
    void slotCopyThatCannotBeSavedIsSaid()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString copy = slotFile("qv-kiro", 3);
        // A file of that name would make mkpath fail.
        QFile::remove(copy);
        // A folder where the copy should go (permissions alone do not stop every user).
        QVERIFY(QDir().mkpath(copy));
        const QvtoolRun run = qvtool({"macro", "write", "--port", sim.portName(), "--model", "qv-kiro", "--slot", "3",
                                      macroFile("macro", "qv-kiro\n1\n1\n0\nWrite Key => a")});
        // Removed before the checks, so that a failing one does not leave the folder in the way of
        // a later run. rmdir takes only an empty folder, so this also shows that nothing was put
        // inside it.
        QVERIFY(QDir().rmdir(copy));
        // The device holds the macro, the folder not its copy: one line saying both, and a failure.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("qvtool macro write: Macro has been written."), qPrintable(run.err));
        QVERIFY2(run.err.contains("could not be saved"), qPrintable(run.err));
        QVERIFY2(run.err.contains(copy), qPrintable(run.err));
        QVERIFY2(!run.err.trimmed().contains(QLatin1Char('\n')), qPrintable(run.err));
    }

    // Pins the whole listing. 765 is sent as 3 and 255, whose product it is, and "Macro.12" as 11,
    // counted from zero. The index runs on across the steps: the first takes 3 to 5, the second 6
    // to 8, the end 9.
    void showPrintsEveryText()
    {
        const QString path = macroFile("show", "qv-kiro\n0\n0\n0\nWait msec => 765\nMacro => Macro.12");
        const QvtoolRun run = qvtool({"macro", "show", "--slot", "2", path});
        QCOMPARE(run.exitCode, 0);
        const QStringList expected{"Kiro macro, slot 2, layout 0 (qwerty)",
                                   "iteration 0 (endless), mode 0 (Momentary), release wait 10 ms",
                                   "mode, iteration:", "  0500;", "  0510;",
                                   "1. Wait msec => 765", "  0534;", "  0543;", "  055255;",
                                   "2. Macro => Macro.12", "  0566;", "  05711;", "  058000;",
                                   "end:", "  059000;"};
        // The list has no empty last item, so the output must arrive here without a final newline.
        QCOMPARE(run.out.split('\n'), expected);
    }

    // The same texts as one JSON document; a refused macro prints no document.
    void showJson()
    {
        const QString path = macroFile("show-json", "qv-kiro\n0\n0\n0\nWait msec => 765\nMacro => Macro.12");
        QvtoolRun run = qv::test::runQvtool({"macro", "show", "--slot", "2", "--json", path});
        QCOMPARE(run.exitCode, 0);
        // One newline in total keeps the document on a single line; an indented one would have
        // more.
        QCOMPARE(run.out.count(QLatin1Char('\n')), 1);
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(json.value("version").toInt(), 1);
        QCOMPARE(json.value("model").toString(), QStringLiteral("qv-kiro"));
        QCOMPARE(json.value("slot").toInt(), 2);
        QCOMPARE(json.value("layoutName").toString(), QStringLiteral("qwerty"));
        QCOMPARE(json.value("releaseWait").toInt(), 10);
        QCOMPARE(json.value("start").toArray(), (QJsonArray{"0500;", "0510;"}));
        const QJsonArray steps = json.value("steps").toArray();
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps.at(0).toObject().value("command").toString(), QStringLiteral("Wait msec => 765"));
        QCOMPARE(steps.at(0).toObject().value("texts").toArray(), (QJsonArray{"0534;", "0543;", "055255;"}));
        QCOMPARE(steps.at(1).toObject().value("texts").toArray(), (QJsonArray{"0566;", "05711;", "058000;"}));
        QCOMPARE(json.value("end").toString(), QStringLiteral("059000;"));

        // A script reading stdout must not get half a document, so the refusal leaves it empty and
        // puts one line on stderr.
        run = qv::test::runQvtool({"macro", "show", "--json", macroFile("refused-json", "qv-ravo\n1\n1\n0\nWait sec => 65280")});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    }

    void showRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Layout 0 is qwerty, which lacks "é". With no device to ask, --layout decides.
        QTest::newRow("label of another layout") << QStringList{"--layout", "0"} << "qv-kiro\n1\n1\n0\nWrite Key => é"
                                                 << "qvtool macro show: a write would be refused: Error: \"Write Key => é\"";
        QTest::newRow("wait too long") << QStringList{} << "qv-ravo\n1\n1\n0\nWait sec => 65280"
                                       << "qvtool macro show: a write would be refused: Error: \"Wait sec => 65280\"";
        QTest::newRow("file of another model") << QStringList{"--model", "qv-morv"} << "qv-kiro\n1\n1\n0\nWrite Key => a"
                                               << "qvtool macro show: ";
        QTest::newRow("unknown layout") << QStringList{"--layout", "4"} << "qv-kiro\n1\n1\n0" << "qvtool macro show: --layout takes";
    }
    // Show applies the checks of a write without a device, so a bad macro ends with the same
    // status 2.
    void showRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const QvtoolRun run = qvtool(QStringList{"macro", "show"} + args + QStringList{macroFile("refused", text)});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(error), qPrintable(run.err));
    }
};

// A QCoreApplication is enough here, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestQvtoolMacro)
#include "test_qvtool_macro.moc"
