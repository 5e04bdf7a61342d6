// The macro file format and the macro folder.
#include "macro/MacroFile.h"
#include "macro/MacroStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

// Checks the text format of macro files and the folder that holds them. MacroFile works on
// strings: format() turns a macro into text, and parse() turns text back into one or reports why
// it could not. MacroStore handles names and disk access, and refuses names that would lead
// outside its folder. The store tests work in a temporary folder, so they do not touch the user's
// files.
class TestMacroFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesTheModelIdThenTheFieldsThenOneCommandPerLine()
    {
        Macro macro;
        macro.commands = QStringList{"Write Key => a", "Wait msec => 100"};
        macro.writeKeyWait = 77; // not part of the file
        QCOMPARE(MacroFile::format("qv-kiro", macro), QString("qv-kiro\n1\n1\n0\nWrite Key => a\nWait msec => 100"));
        macro.commands.clear();
        macro.iteration = 0;
        macro.macroMode = 0;
        // With no commands the text ends right after the fourth line, with no line end.
        QCOMPARE(MacroFile::format("qv-ravo", macro), QString("qv-ravo\n0\n0\n0"));
    }

    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("iteration");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("commands");
        // The statuses are stored as int so the table needs no column type of its own for the
        // enum.
        const int loaded = int(MacroFile::ReadStatus::Loaded);
        const int wrong = int(MacroFile::ReadStatus::WrongDevice);
        const int unreadable = int(MacroFile::ReadStatus::Unreadable);
        QTest::newRow("written by this tool")
            << "qv-kiro\n3\n0\n0\nPress Key => a\nRelease Key => a" << loaded << 3 << 0
            << QStringList{"Press Key => a", "Release Key => a"};
        // The model id is compared without regard to case, and the fourth line may be absent.
        // Three lines are the least that loads, as the "two lines" row shows.
        QTest::newRow("model id in other case, no commands") << "QV-Kiro\n0\n1" << loaded << 0 << 1 << QStringList{};
        // Only lines with nothing in them are dropped. The blanks around " odd line " stay, and a
        // line without an arrow is kept too.
        QTest::newRow("empty lines dropped, the rest kept as they stand")
            << "qv-kiro\n1\n1\n0\nWait sec => 2\n\n odd line \n" << loaded << 1 << 1
            << QStringList{"Wait sec => 2", " odd line "};
        // Sixteen is more than a slot write takes, but reading does not apply that limit, so a
        // long file can be opened and shortened.
        QTest::newRow("sixteen commands all kept")
            << "qv-kiro\n1\n1\n0" + QString("\nWait msec => 1").repeated(16) << loaded << 1 << 1
            << QStringList(16, "Wait msec => 1");
        // The CR must go from each line, or it would end up in the command text. The line end
        // after the last command adds no empty command.
        QTest::newRow("CR LF line ends") << "qv-kiro\r\n3\r\n0\r\n0\r\nPress Key => a\r\nRelease Key => a\r\n" << loaded << 3
                                         << 0 << QStringList{"Press Key => a", "Release Key => a"};
        QTest::newRow("made for Vell") << "qv-vell\n1\n1\n0\nWrite Key => a" << wrong << 7 << 1 << QStringList{"kept"};
        // The device is checked before the fields, so bad numbers in another model's file still
        // report the wrong device.
        QTest::newRow("other device, fields bad") << "qv-vell\nx\ny" << wrong << 7 << 1 << QStringList{"kept"};
        QTest::newRow("empty") << "" << unreadable << 7 << 1 << QStringList{"kept"};
        QTest::newRow("two lines") << "qv-kiro\n1" << unreadable << 7 << 1 << QStringList{"kept"};
        QTest::newRow("iteration not a number") << "qv-kiro\none\n1\n0" << unreadable << 7 << 1 << QStringList{"kept"};
        // The mode has to be a whole number; 1.5 is refused, not rounded.
        QTest::newRow("mode not a number") << "qv-kiro\n1\n1.5\n0" << unreadable << 7 << 1 << QStringList{"kept"};
        // The mode byte goes to the device as it stands: only Momentary (0) and Alternate (1) exist.
        QTest::newRow("mode outside the two") << "qv-kiro\n1\n2\n0" << unreadable << 7 << 1 << QStringList{"kept"};
        QTest::newRow("mode negative") << "qv-kiro\n1\n-1\n0" << unreadable << 7 << 1 << QStringList{"kept"};
    }
    void reads()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        Macro current;
        // 7, "kept" and 42 are values a fresh macro would not have, so it shows whether a result
        // came from the file or from the current macro.
        current.iteration = 7;
        current.commands = QStringList{"kept"};
        current.writeKeyWait = 42;
        // The current macro is passed in because the file has no release wait: the loaded macro
        // takes that one value from it.
        const MacroFile::ReadResult result = MacroFile::parse(text, "qv-kiro", current);
        QCOMPARE(int(result.status), status);
        if (result.status != MacroFile::ReadStatus::Loaded)
            return; // the editor keeps its macro
        QTEST(result.macro.iteration, "iteration");
        QTEST(result.macro.macroMode, "mode");
        QTEST(result.macro.commands, "commands");
        QCOMPARE(result.macro.writeKeyWait, 42); // loading keeps the release wait
    }

    // A name must be a single path part with something visible in it. Dots and blanks inside a
    // name are fine, and so are characters beyond ASCII; ".." is refused even without a slash.
    void namesThatStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "combo" << true;
        QTest::newRow("japanese, dots, blanks") << "連打 v.2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("absolute") << "/tmp/x" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("climbing") << "../x" << false;
        QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
    }
    void namesThatStayInTheFolder()
    {
        QFETCH(QString, name);
        QTEST(MacroStore::isSafeName(name), "safe");
    }

    // Slots below 10 get a leading zero, so slot 7 becomes "07" and the names sort in slot order.
    void slotFileNames_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << "01";
        QTest::newRow("7") << 7 << "07";
        QTest::newRow("12") << 12 << "12";
        QTest::newRow("60") << 60 << "60";
    }
    void slotFileNames()
    {
        QFETCH(int, slot);
        QTEST(MacroStore::slotFileName(slot), "name");
    }

    void storeWritesWholeFilesInsideItsFolderOnly()
    {
        QTemporaryDir home;
        const QString folder = MacroStore::folderFor(home.path() + "/qvsettingtool", "qv-kiro");
        QCOMPARE(folder, home.path() + "/qvsettingtool/macro/qv-kiro");
        const MacroStore store(folder);
        // list() has to come before the next check, because listing is what creates the folder.
        QVERIFY(store.list().isEmpty());
        QVERIFY(QDir(folder).exists()); // made with its parents when first listed

        QVERIFY(store.write("combo", "qv-kiro\n1\n1\n0\nWrite Key => a"));
        QVERIFY(store.write("combo", "qv-kiro\n2\n1\n0")); // replaced without asking
        QCOMPARE(store.read("combo"), QString("qv-kiro\n2\n1\n0"));
        // Hidden files are included so that a leftover temporary file with a leading dot would be
        // seen as well.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"combo"}); // no temporary left

        QVERIFY(!store.write("../escape", "x"));
        QVERIFY(!store.write("", "x"));
        QVERIFY(!QFile::exists(home.path() + "/qvsettingtool/macro/escape"));
        // This path leads back to the existing "combo", so the empty result comes from the name
        // rule and not from a missing file.
        QCOMPARE(store.read("../qv-kiro/combo"), QString());

        QVERIFY(store.remove("combo"));
        // Removing a file that is already gone reports failure.
        QVERIFY(!store.remove("combo"));
        // A missing file reads as an empty string, just like a refused name, so callers cannot
        // tell the two apart by the text.
        QCOMPARE(store.read("combo"), QString());
        QVERIFY(store.list().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMacroFile)
#include "test_macro_file.moc"
