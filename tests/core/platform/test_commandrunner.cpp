/*
 * Checks how a command line is split into words by shell quoting rules, and how a script of such
 * lines is run without a shell. Lines run one after another, and the first that fails ends the
 * script with a CommandError. terminalProcess takes the same kind of script but prints its failure
 * on the console, so its tests redirect the standard output descriptor to a file and read that
 * back. The tests start real programs such as echo, touch and false, and so need a Unix system.
 */
#include "RunTask.h"
#include "platform/CommandRunner.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>
#include <QTest>

using namespace qv;
using qv::test::runTask;

namespace {

// What `start` prints on standard output while it runs.
template<typename Start>
QString consoleOf(Start start)
{
    // The redirection works on the descriptor, not on a stream object, so it also catches what
    // child processes write to an inherited standard output.
    QTemporaryFile capture;
    // QVERIFY returns without a value and cannot be used in a function that returns a QString,
    // hence qFatal.
    if (!capture.open())
        qFatal("no capture file");
    // Text still buffered from earlier must go to the real console, or it would end up in the
    // capture. The second flush, before the descriptor is restored, does the reverse for text
    // printed by the task.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(capture.handle(), STDOUT_FILENO);
    runTask(start(), 20000);
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its file position with the capture, which now stands at the
    // end of the output. Without the rewind, readAll would return nothing.
    capture.seek(0);
    return QString::fromLocal8Bit(capture.readAll());
}

} // namespace

class TestCommandRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsByShellQuoting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks") << "stty  -f /dev/cu.usb 1200" << QStringList{"stty", "-f", "/dev/cu.usb", "1200"};
        QTest::newRow("single quotes keep blanks")
            << "'/Users/a b/qvsettingtool/updater/avrdude' '-C/Users/a b/avrdude.conf' -v"
            << QStringList{"/Users/a b/qvsettingtool/updater/avrdude", "-C/Users/a b/avrdude.conf", "-v"};
        // Inside single quotes a backslash is an ordinary character, so a\"b keeps both the
        // backslash and the quote. In the next row, inside double quotes, the backslash escapes
        // and disappears.
        QTest::newRow("single quotes are literal") << "'a\\\"b' 'x\"y'" << QStringList{"a\\\"b", "x\"y"};
        QTest::newRow("double quotes with escapes") << "echo \"say \\\"hi\\\" \\\\ now\"" << QStringList{"echo", "say \"hi\" \\ now"};
        QTest::newRow("backslash outside quotes") << "a\\ b c" << QStringList{"a b", "c"};
        QTest::newRow("adjacent parts join") << "x'y z'\"w\"" << QStringList{"xy zw"};
        // A pair of quotes with nothing between them still makes a word, so the program receives
        // an empty argument.
        QTest::newRow("empty quoted word") << "printf '' end" << QStringList{"printf", "", "end"};
        // A blank line is valid and gives an empty list, which differs from the empty optional
        // returned for broken quoting.
        QTest::newRow("blank line") << "   \t " << QStringList{};
    }
    void splitsByShellQuoting()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        const std::optional<QStringList> split = splitCommandLine(line);
        QVERIFY(split.has_value());
        QCOMPARE(*split, words);
    }

    void rejectsBrokenQuoting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("open single quote") << "echo 'abc";
        QTest::newRow("open double quote") << "echo \"abc";
        QTest::newRow("trailing backslash") << "echo abc\\";
    }
    void rejectsBrokenQuoting()
    {
        QFETCH(QString, line);
        QString error;
        QVERIFY(!splitCommandLine(line, &error).has_value());
        QVERIFY(!error.isEmpty());
    }

    void runsLinesInOrderWithTheirOutput()
    {
        // The blank line in the middle leaves no result, so there are two for three lines. The
        // double blank survives because the quoted words reach echo as one argument.
        const QList<CommandResult> results = runTask(runCommandLines(QStringLiteral("echo one\n\necho 'two  words'\n")), 20000);
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].standardOutput, QByteArray("one\n"));
        QCOMPARE(results[1].arguments, QStringList{"two  words"});
        QCOMPARE(results[1].standardOutput, QByteArray("two  words\n"));
    }

    void noShellInterpretsTheWords()
    {
        // Were this passed to a shell, ";" would start a second command and $HOME would expand.
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("made"));
        const QList<CommandResult> results = runTask(runCommandLines(QStringLiteral("echo $HOME; touch ") + marker), 20000);
        QCOMPARE(results.size(), 1);
        // echo receives "$HOME;", "touch" and the path as three plain arguments and prints them
        // joined by single blanks.
        QCOMPARE(QString::fromLocal8Bit(results[0].standardOutput), QStringLiteral("$HOME; touch ") + marker + QLatin1Char('\n'));
        QVERIFY(!QFile::exists(marker));
    }

    void stopsAtTheFirstFailure_data()
    {
        QTest::addColumn<QString>("failingLine");
        QTest::newRow("non-zero exit") << "false";
        QTest::newRow("missing program") << "/nonexistent/qv-no-such-tool --x";
        QTest::newRow("broken quoting") << "echo 'open";
    }
    void stopsAtTheFirstFailure()
    {
        QFETCH(QString, failingLine);
        QTemporaryDir dir;
        const QString before = dir.filePath(QStringLiteral("before"));
        const QString after = dir.filePath(QStringLiteral("after"));
        const QString script = QStringLiteral("touch %1\n%2\ntouch %3").arg(before, failingLine, after);
        QVERIFY_THROWS_EXCEPTION(CommandError, runTask(runCommandLines(script), 20000));
        // The first file exists even in the row with broken quoting, so a line is split only when
        // its turn comes and earlier lines have already taken effect.
        QVERIFY(QFile::exists(before));
        QVERIFY(!QFile::exists(after));
    }

    void terminalProcessReportsOnTheConsoleOnly()
    {
        const QString ok = consoleOf([] { return terminalProcess(QStringLiteral("echo flashed")); });
        QVERIFY2(ok.contains(QStringLiteral("flashed")) && !ok.contains(QStringLiteral("error: ")), qPrintable(ok));
        // The failure arrives as printed text and not as an exception. It must open the output, as
        // false prints nothing itself, and the second line must not run.
        const QString failed = consoleOf([] { return terminalProcess(QStringLiteral("false\necho never")); });
        QVERIFY2(failed.startsWith(QStringLiteral("error: ")) && !failed.contains(QStringLiteral("never")), qPrintable(failed));
        const QString missing = consoleOf([] { return terminalProcess(QStringLiteral("/nonexistent/qv-no-such-tool")); });
        QVERIFY2(missing.startsWith(QStringLiteral("error: ")), qPrintable(missing));
    }

    void listsDevAsCommaSeparatedNames()
    {
        const QString listing = runTask(terminalProcessString(), 20000);
        QVERIFY(listing.contains(QStringLiteral("null")));
        // The separator appears only between names, so this also shows that more than one was
        // listed.
        QVERIFY(listing.contains(QStringLiteral(", ")));
    }
};

QTEST_GUILESS_MAIN(TestCommandRunner)
#include "test_commandrunner.moc"
