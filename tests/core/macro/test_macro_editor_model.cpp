// The macro editor's state and operations, answered by a script instead of dialogs: files,
// command placement and editing, the messages, and a slot write against the simulator.
#include "RecordingDelaySource.h"
#include "RunTask.h"
#include "SimDevice.h"
#include "i18n/Translations.h"
#include "macro/MacroEditorModel.h"
#include "macro/MacroPrompts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using qv::test::runTask;

namespace {

// Drives MacroEditorModel through whole user actions, with scripted answers where dialogs would
// be. The Editor fixture ties together a temporary home folder, the prompts and the model, so
// files written by a test stay apart from the user's own. A test queues its answers, runs the
// operation to its end with runTask, then reads back the commands, selection, message and files.
// The slot writes also start a simulated device and compare the exact commands it received. This
// limit is handed to each runTask call, in milliseconds.
constexpr int TaskTimeoutMs = 30000;

QString text(const char *key)
{
    return Translations::text(QString::fromLatin1(key));
}

// Hands out the scripted answers in order and records every question.
class ScriptedMacroPrompts : public MacroPrompts
{
public:
    // Gives the same answer for as long as confirmAnswer stands, unlike the other two prompts,
    // which use up one queued answer per question.
    QCoro::Task<bool> confirm(QString message) override
    {
        questions << message;
        co_return confirmAnswer;
    }
    QCoro::Task<std::optional<QString>> askText(QString title, QString startText) override
    {
        // The start text is recorded with the title, so a test can check what the dialog was
        // prefilled with as well as what it asked.
        questions << title + " [" + startText + "]";
        co_return next();
    }
    QCoro::Task<std::optional<QString>> pickKey(QString current) override
    {
        questions << "key [" + current + "]";
        co_return next();
    }

    // An empty queue acts like a dismissed dialog, so an unexpected question ends as a cancel
    // instead of blocking the test.
    std::optional<QString> next() { return answers.isEmpty() ? std::nullopt : answers.takeFirst(); }

    bool confirmAnswer = true;
    QList<std::optional<QString>> answers;
    QStringList questions;
};

// The member order matters. The model is built last because it needs the path of home, and
// destroyed first, so the prompts it points to outlive it. The default port is for tests that need
// no device.
struct Editor
{
    explicit Editor(const QString &model, const QString &port = "/dev/qv-none")
        : editor(port, model, {}, home.path())
    {
        editor.setPrompts(&prompts);
    }

    QString folder() const { return editor.store().folder(); }
    // Writes straight into the model's folder, past the store. The editor must be told with
    // loadFiles() before such a file can be selected by name. A failure aborts the run, since a
    // half-written fixture would make later checks meaningless.
    void writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(folder() + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the fixture");
    }
    void add(const QString &kind, const std::optional<QString> &answer)
    {
        // The answer has to be queued before the task runs, because the prompt takes it while
        // addCommand() is under way.
        prompts.answers << answer;
        runTask(editor.addCommand(kind), TaskTimeoutMs);
    }
    // A name that is not in the list gives -1, which selects nothing, so a test that forgot
    // loadFiles() fails at its next check.
    void selectFileNamed(const QString &name) { editor.selectFile(int(editor.files().indexOf(name))); }

    QTemporaryDir home;
    ScriptedMacroPrompts prompts;
    MacroEditorModel editor;
};

} // namespace

class TestMacroEditorModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheModelsSlotsAndKinds_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("slots");
        QTest::addColumn<int>("kinds");
        QTest::addColumn<bool>("releaseWait");
        QTest::newRow("kiro") << "qv-kiro" << 12 << 6 << true;
        QTest::newRow("ravo") << "qv-ravo" << 60 << 6 << false;
        // A model can have no macro slots and no command kinds and still open normally.
        QTest::newRow("tarn") << "qv-tarn" << 0 << 0 << true;
    }
    void opensWithTheModelsSlotsAndKinds()
    {
        QFETCH(QString, model);
        Editor e(model);
        QTEST(e.editor.slotCount(), "slots");
        QTEST(int(e.editor.kinds().size()), "kinds");
        QTEST(e.editor.hasReleaseWait(), "releaseWait");
        // Each model has its own folder below the home path, and opening the editor is enough to
        // create it.
        QCOMPARE(e.folder(), e.home.path() + "/macro/" + model);
        QVERIFY(QDir(e.folder()).exists());
        QCOMPARE(e.editor.iteration(), 1);
        QCOMPARE(e.editor.macroMode(), 1);
        QCOMPARE(e.editor.writeKeyWait(), 10);
    }

    void saveAsThenSaveThenDelete()
    {
        Editor e("qv-kiro");
        e.add("Write Key", "a");
        e.add("Wait msec", "100");
        // The two add() calls have used up their own answers, so this one is left for the file
        // name.
        e.prompts.answers << QString("combo");
        runTask(e.editor.saveAsMacrofile(), TaskTimeoutMs);
        QCOMPARE(e.editor.message(), text("macro.saved"));
        QCOMPARE(e.editor.files(), QStringList{"combo"});
        QFile saved(e.folder() + "/combo");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The lines are the model id, the iteration, the macro mode, a 0, and then the commands.
        // There is no line end after the last command.
        QCOMPARE(saved.readAll(), QByteArray("qv-kiro\n1\n1\n0\nWrite Key => a\nWait msec => 100"));

        // Save As lists the new file but does not select it, so a plain save has no target yet.
        e.editor.saveMacrofile(); // nothing selected
        QCOMPARE(e.editor.message(), text("macro.errFile"));

        e.editor.selectFile(0);
        e.prompts.confirmAnswer = true;
        runTask(e.editor.deleteMacrofile(), TaskTimeoutMs);
        QCOMPARE(e.editor.message(), text("macro.deleted"));
        QVERIFY(e.editor.files().isEmpty());
        // The old index 0 no longer points at a file. Clearing it is what makes the next save
        // report an error instead of bringing the deleted file back.
        QCOMPARE(e.editor.selectedFile(), -1);
        e.editor.saveMacrofile(); // after deleting the only file
        QCOMPARE(e.editor.message(), text("macro.errFile"));
    }

    // A typed name never leads out of the macro folder.
    void saveAsRefusesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("parent") << "../escaped" << text("macro.errName");
        QTest::newRow("slash") << "sub/name" << text("macro.errName");
        QTest::newRow("blank") << "   " << text("macro.errName");
        // The zero character is appended as a QChar because a C string literal would end at it and
        // leave just "a".
        QTest::newRow("nul") << QString("a") + QChar(0) << text("macro.errName");
        // An empty name is treated like a dismissed dialog, so the message stays empty, while a
        // name of blanks counts as a wrong name.
        QTest::newRow("empty is Cancel: nothing said") << "" << QString();
    }
    void saveAsRefusesNames()
    {
        QFETCH(QString, name);
        Editor e("qv-kiro");
        e.add("Wait sec", "1");
        e.prompts.answers << name;
        runTask(e.editor.saveAsMacrofile(), TaskTimeoutMs);
        QTEST(e.editor.message(), "message");
        QVERIFY(e.editor.files().isEmpty());
        // Looks one level above the model's folder, where "../escaped" would have landed. The
        // model's folder must still be the sole entry.
        QCOMPARE(QDir(e.home.path() + "/macro").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"qv-kiro"});
    }

    // The file fields differ from the defaults, and a command is already in the editor before
    // reading. A refused file must leave that command in place, while a good one replaces the
    // whole list.
    void readingFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("this model's file") << QByteArray("qv-kiro\n5\n0\n0\nWait sec => 2") << text("macro.loaded")
                                           << QStringList{"Wait sec => 2"};
        QTest::newRow("a Vell file, same slot layout") << QByteArray("qv-vell\n5\n0\n0\nWait sec => 2")
                                                       << text("macro.errDevice") << QStringList{"Macro => Macro.1"};
        QTest::newRow("empty: kept, nothing said") << QByteArray() << QString() << QStringList{"Macro => Macro.1"};
    }
    void readingFiles()
    {
        QFETCH(QByteArray, content);
        Editor e("qv-kiro");
        e.add("Macro", "1");
        // 33 differs from the default of 10, so both a reset and a value taken over from the file
        // would show up below.
        e.editor.setWriteKeyWait(33);
        e.writeFile("f", content);
        e.editor.loadFiles();
        e.selectFileNamed("f");
        e.editor.readMacroFile();
        QTEST(e.editor.message(), "message");
        QTEST(e.editor.commands(), "commands");
        QCOMPARE(e.editor.writeKeyWait(), 33); // never taken from a file
    }

    void placement_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("above the first") << 0 << "Above" << QStringList{"Wait sec => 9", "Wait sec => 1", "Wait sec => 2"};
        QTest::newRow("below the first") << 0 << "Below" << QStringList{"Wait sec => 1", "Wait sec => 9", "Wait sec => 2"};
        QTest::newRow("nothing selected") << -1 << "Above" << QStringList{"Wait sec => 1", "Wait sec => 2", "Wait sec => 9"};
    }
    void placement()
    {
        QFETCH(int, selected);
        QFETCH(QString, position);
        Editor e("qv-kiro");
        e.add("Wait sec", "1");
        e.add("Wait sec", "2");
        // The selection is set after the two adds so that it is the one the third add works from.
        e.editor.selectCommand(selected);
        e.editor.changeAddPosition(position);
        e.add("Wait sec", "9");
        QTEST(e.editor.commands(), "commands");
        // The number stays, not the command. With row 0 selected and "Above", the new "Wait sec =>
        // 9" becomes row 0 and is now the selected one.
        QCOMPARE(e.editor.selectedCommand(), selected); // keeps its number
    }

    // Each row checks the resulting command and the first question with its start text. A new key
    // starts empty, a wait at 0 and a macro at 1. Refused or dismissed answers leave the list
    // empty rather than adding a command with a default value.
    void addingByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer"); // "<none>": the dialog was dismissed
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("question");
        QTest::newRow("key") << "Press Key" << "a" << QStringList{"Press Key => a"} << "key []";
        QTest::newRow("key with modifier") << "Write Key" << "L-Shift + b" << QStringList{"Write Key => b"} << "key []";
        QTest::newRow("macro page pick") << "Write Key" << "Macro.4" << QStringList{"Macro => Macro.4"} << "key []";
        QTest::newRow("key screen left") << "Release Key" << "<none>" << QStringList{} << "key []";
        QTest::newRow("wait msec") << "Wait msec" << "250" << QStringList{"Wait msec => 250"}
                                   << "Input wait time(msec) [0]";
        // Zero is refused although it is a number and is the start text, so accepting the dialog
        // unchanged adds nothing.
        QTest::newRow("wait 0") << "Wait sec" << "0" << QStringList{} << "Input wait time(sec) [0]";
        QTest::newRow("wait not a number") << "Wait sec" << "two" << QStringList{} << "Input wait time(sec) [0]";
        QTest::newRow("macro 12") << "Macro" << "12" << QStringList{"Macro => Macro.12"}
                                  << "Input target Macro number.(1 - 12) [1]";
        QTest::newRow("macro 13") << "Macro" << "13" << QStringList{} << "Input target Macro number.(1 - 12) [1]";
    }
    void addingByKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        Editor e("qv-kiro");
        e.add(kind, answer == "<none>" ? std::nullopt : std::optional<QString>(answer));
        QTEST(e.editor.commands(), "commands");
        // value(0) gives an empty string when nothing was asked, so a missing question fails the
        // comparison instead of reading past the list.
        QTEST(e.prompts.questions.value(0), "question");
    }

    // The dialog starts from the value after the arrow, which for a macro is the whole "Macro.3"
    // and not just 3. An answer that cannot be used leaves the old command untouched.
    void editing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("question");
        QTest::newRow("key, old key preselected") << "Press Key => a" << "c" << "Press Key => c" << "key [a]";
        QTest::newRow("key, nothing picked") << "Press Key => a" << "" << "Press Key => a" << "key [a]";
        QTest::newRow("wait") << "Wait msec => 5" << "7" << "Wait msec => 7" << "Input wait time(msec) [5]";
        QTest::newRow("wait, not a number") << "Wait msec => 5" << "x" << "Wait msec => 5" << "Input wait time(msec) [5]";
        QTest::newRow("macro") << "Macro => Macro.3" << "5" << "Macro => Macro.5"
                               << "Input target Macro number.(1 - 12) [Macro.3]";
        QTest::newRow("macro, not a number") << "Macro => Macro.3" << "five" << "Macro => Macro.3"
                                             << "Input target Macro number.(1 - 12) [Macro.3]";
    }
    void editing()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        Editor e("qv-kiro");
        // Loading the command from a file asks no question, so the first recorded one belongs to
        // the edit. The extra first line shows that just row 1 changes.
        e.writeFile("f", ("qv-kiro\n1\n1\n0\nWait sec => 1\n" + command).toUtf8());
        e.editor.loadFiles();
        e.selectFileNamed("f");
        e.editor.readMacroFile();
        e.prompts.answers << answer;
        runTask(e.editor.editCommand(1), TaskTimeoutMs);
        QFETCH(QString, result);
        QCOMPARE(e.editor.commands(), QStringList({"Wait sec => 1", result}));
        QTEST(e.prompts.questions.value(0), "question");
    }

    void deletingCommands()
    {
        Editor e("qv-kiro");
        // With nothing selected the command is refused with a message.
        runTask(e.editor.deleteCommand(), TaskTimeoutMs);
        QCOMPARE(e.editor.message(), text("macro.errSelectCommand"));
        e.add("Wait sec", "1");
        e.add("Wait sec", "2");
        e.editor.selectCommand(1);
        e.prompts.confirmAnswer = false;
        runTask(e.editor.deleteCommand(), TaskTimeoutMs);
        QCOMPARE(e.editor.commands().size(), 2);
        e.prompts.confirmAnswer = true;
        // The declined attempt kept both the list and the selection, so this call removes the same
        // row 1 without selecting it again.
        runTask(e.editor.deleteCommand(), TaskTimeoutMs);
        QCOMPARE(e.editor.commands(), QStringList{"Wait sec => 1"});
        QCOMPARE(e.editor.selectedCommand(), 0); // the new last one
        // Row 0 is the only one left, so removing it leaves nothing to select.
        runTask(e.editor.deleteCommand(), TaskTimeoutMs);
        QCOMPARE(e.editor.selectedCommand(), -1);
    }

    void refusedWriteEndsProcessing()
    {
        Editor e("qv-kiro");
        // Sixteen commands are one more than a slot write accepts. Adding them is allowed; the
        // limit applies when flashing.
        for (int i = 0; i < 16; ++i)
            e.add("Wait sec", "1");
        // The spy starts after the adds, so their own change signals do not count towards the two
        // expected below.
        QSignalSpy changes(&e.editor, &MacroEditorModel::changed);
        runTask(e.editor.flashMacro("1"), TaskTimeoutMs);
        QVERIFY(!e.editor.processing());
        // The port has no simulator behind it, yet the message is about the command count, so a
        // list that is too long is refused before a missing device can matter.
        QCOMPARE(e.editor.message(), text("macro.errCommandLess15"));
        QVERIFY(changes.size() >= 2); // the overlay was shown and taken away again
    }

    void writesSlotSevenAndKeepsItsFile()
    {
        qv::test::RecordingDelaySource delays;
        qv::test::SimDevice sim("qv-kiro");
        // The simulator has to be running before its port name is handed to the editor.
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Editor e("qv-kiro", sim.portName());
        e.add("Write Key", "a");
        QSignalSpy progress(&e.editor, &MacroEditorModel::progress);
        runTask(e.editor.flashMacro("7"), TaskTimeoutMs);
        QCOMPARE(e.editor.message(), text("macro.written"));
        QVERIFY(!e.editor.processing());
        // Six steps match the six slot commands that follow "ready;" in the list below.
        QCOMPARE(progress.size(), 6);
        // A successful write also saves the macro under the slot number padded to two digits. That
        // file is what later marks the slot as taken.
        QCOMPARE(e.editor.files(), QStringList{"07"});
        // Waits for all seven commands, since the write can be finished on the editor's side
        // before the simulator has recorded the last one.
        QVERIFY(sim.waitForCommands(7));
        // The device check's "ready;", then the slot.
        QCOMPARE(sim.receivedCommands(), QStringList({"ready;", "6001;", "6011;", "6033;", "60497;", "60510;", "606000;"}));
    }

    // A slot whose file is there holds a macro: the write asks first, naming the slot, and a no
    // sends nothing at all.
    void writingOverASlotAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }
    void writingOverASlotAsksFirst()
    {
        QFETCH(bool, answer);
        qv::test::RecordingDelaySource delays;
        qv::test::SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Editor e("qv-kiro", sim.portName());
        // The file has a header and no commands, so its presence alone marks the slot as taken.
        // Its name must be the padded "07", although the slot is given as "7".
        e.writeFile("07", "qv-kiro\n1\n1\n0\n");
        e.add("Write Key", "a");
        // Adding the key has already recorded "key []", which would break the exact comparison of
        // questions below.
        e.prompts.questions.clear();
        e.prompts.confirmAnswer = answer;
        runTask(e.editor.flashMacro("7"), TaskTimeoutMs);
        QCOMPARE(e.prompts.questions, QStringList{"Slot 7 already holds a macro. Write over it?"});
        QVERIFY(!e.editor.processing());
        if (!answer) {
            QCOMPARE(e.editor.message(), QString());
            // Not even "ready;" has arrived, so the question comes before the device is first
            // contacted.
            QVERIFY(sim.receivedCommands().isEmpty());
            return;
        }
        QCOMPARE(e.editor.message(), text("macro.written"));
        QVERIFY(sim.waitForCommands(7));
        // A confirmed write sends the same commands as one to a free slot.
        QCOMPARE(sim.receivedCommands(), QStringList({"ready;", "6001;", "6011;", "6033;", "60497;", "60510;", "606000;"}));
    }
};

QTEST_GUILESS_MAIN(TestMacroEditorModel)
#include "test_macro_editor_model.moc"
