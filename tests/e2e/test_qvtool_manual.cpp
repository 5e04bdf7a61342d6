// The manual pages and the bash completion that the build writes from qvtool's command table.
#include "QvtoolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::test;

namespace {

// Checks the generated manual pages and the bash completion by running the programs that consume
// them: groff, gzip and bash. run() starts such a program and collects its output. The page tests
// render a page and search the flattened text, partly for lines taken from the live "qvtool
// --help", so page and help cannot drift apart unnoticed. The completion test fills a temporary
// user folder, imitates the variables bash sets on Tab and compares the candidates printed. The
// generated folder is fixed at compile time through QV_GENERATED_DIR.
const QString generated = QStringLiteral(QV_GENERATED_DIR);

// The exit code stays -1 when the program did not start, timed out or crashed, so a comparison
// with 0 fails in those cases too.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks for up to 60 seconds. When the program does not end normally, both texts stay empty; a
// program still running is killed as the QProcess goes out of scope.
Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString pagePath(const QString &program)
{
    return generated + QStringLiteral("/man/") + program + QStringLiteral(".1");
}

// The page as a reader sees it, on one long line with single spaces: no hyphenation, no wrapping,
// and plain ASCII hyphens.
QString renderedFlat(const QString &program)
{
    // A 4000-character line and HY=0 stop wrapping and hyphenation, and -P-cbou tells the terminal
    // driver to leave out colour codes and overstriking. Any of these would split or pollute a
    // phrase being searched for. If groff fails the result is empty, and the searches fail with
    // it.
    const Run rendered = run(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tascii"), QStringLiteral("-rLL=4000n"),
                                                       QStringLiteral("-rHY=0"), QStringLiteral("-P-cbou"), pagePath(program)});
    return rendered.out.simplified();
}

} // namespace

class TestQvtoolManual : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home; // the user folder of the completion's preset names

private Q_SLOTS:
    // Qt Test runs this first and skips the tests if it fails, so a missing program is reported by
    // name and not as a puzzling mismatch.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty(), "groff is missing: run scripts/install-deps.sh");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty(), "bash is missing");
    }

    void pagesRenderWithoutWarnings_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("qvtool") << "qvtool";
        QTest::newRow("qv-setting-tool") << "qv-setting-tool";
    }

    // What "man -l" shows: groff with every warning on says nothing.
    void pagesRenderWithoutWarnings()
    {
        QFETCH(QString, program);
        // With -z groff formats the page but prints nothing, which leaves the warnings on stderr
        // as the only result.
        const Run rendered = run(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-wall"),
                                                           QStringLiteral("-z"), pagePath(program)});
        QCOMPARE(rendered.exitCode, 0);
        QCOMPARE(rendered.err, QString());
        // The installed, compressed page is the same page.
        const Run unpacked = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), pagePath(program) + QStringLiteral(".gz")});
        QFile page(pagePath(program));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(unpacked.out, QString::fromUtf8(page.readAll()));
        const QString text = renderedFlat(program);
        // The searches run on the flattened text, and the section name doubles as the failure
        // message.
        for (const char *section : {"NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "SEE ALSO"})
            QVERIFY2(text.contains(QLatin1String(section)), section);
    }

    // Every line of "qvtool --help" is in the page, and so are the exit statuses and the
    // variables the tool reads.
    void toolPageSaysWhatHelpSays()
    {
        const QvtoolRun help = runQvtool({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        // The help arrives on stderr. Its first line is left out, and so are the blank ones.
        const QStringList lines = help.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
        // Guards the loop below, which would pass without checking anything if the help were
        // empty.
        QVERIFY(lines.size() > 10);
        const QString text = renderedFlat(QStringLiteral("qvtool"));
        // The help's column spacing is reduced to single spaces, as in the flattened page, so only
        // the words have to agree.
        for (const QString &line : lines)
            QVERIFY2(text.contains(line.simplified()), qPrintable(line));
        for (const char *option : {"--port P", "--model ID", "--channel C", "--json", "--yes", "--verbose", "--help"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
        // Heading and entries run together because the page is flattened: the section title is
        // followed directly by status 0 and its text, then status 1.
        QVERIFY(text.contains(QStringLiteral("EXIT STATUS 0 Done. 1 The device")));
        QVERIFY(text.contains(QStringLiteral(" 2 Refused or wrong usage")));
        for (const char *variable : {"QV_DOCUMENTS_DIR", "QV_EXTRA_PORTS", "QV_FLASH_TOOLS_PATH", "QV_VENDOR_BASE_URL"})
            QVERIFY2(text.contains(QLatin1String(variable)), variable);
        QVERIFY(text.contains(QStringLiteral("qvtool read --port /dev/ttyACM0 --model qv-kiro --channel A --json")));
    }

    // A line ending in a space asks for whatever fits next; otherwise the last word is a prefix to
    // complete. The candidates depend on earlier words: --channel offers A and B for qv-kiro but
    // only A for qv-vell, even with another option and its value in between.
    void completion_data()
    {
        QTest::addColumn<QString>("line"); // what is typed; the word after the last space completes
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("command") << "qvtool pre" << QStringList{"preset"};
        QTest::newRow("sub-command") << "qvtool preset " << QStringList{"list", "save-as", "load", "delete"};
        QTest::newRow("options") << "qvtool read --" << QStringList{"--port", "--model", "--channel", "--json", "--verbose", "--help"};
        QTest::newRow("model ids") << "qvtool read --model qv-" << QStringList{"qv-tarn", "qv-vell", "qv-kiro", "qv-morv", "qv-ravo"};
        QTest::newRow("channels of the model") << "qvtool read --model qv-kiro --channel " << QStringList{"A", "B"};
        QTest::newRow("channels after a value option") << "qvtool set --port /dev/x --model qv-vell --channel " << QStringList{"A"};
        QTest::newRow("fixed words") << "qvtool stick " << QStringList{"neutral", "angle", "default"};
        // "two words" must come back as one candidate, although it contains a space.
        QTest::newRow("preset names") << "qvtool preset load --model qv-kiro --channel A " << QStringList{"game", "two words"};
        QTest::newRow("preset names begun") << "qvtool preset delete --model qv-kiro tw" << QStringList{"two words"};
        QTest::newRow("keypad ports") << "qvtool identify --port " << QStringList{"/dev/qv-test-keypad"};
        QTest::newRow("diff: options") << "qvtool diff --" << QStringList{"--port", "--preset", "--backup", "--snapshot", "--model", "--channel", "--json", "--verbose", "--help"};
        QTest::newRow("diff: preset names") << "qvtool diff --model qv-kiro --preset " << QStringList{"game", "two words"};
        QTest::newRow("history sub-commands") << "qvtool history " << QStringList{"list", "restore"};
        // No model is given, so IDs from both model folders are expected; "2026" begins both.
        QTest::newRow("snapshot ids") << "qvtool history restore --port /dev/x 2026"
                                      << QStringList{"20261218-094207-311", "20261217-180502-004"};
    }

    // Builds a user folder with presets and snapshots, then calls the completion function the way
    // bash would, in a fresh shell.
    void completion()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        const QString presets = m_home.path() + QStringLiteral("/qvsettingtool/preset/qv-kiro");
        QVERIFY(QDir().mkpath(presets));
        // Empty files are enough, as only the names are completed.
        for (const QString &name : QStringList{"game", "two words"}) {
            QFile file(presets + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        // Snapshots of two models: "history restore" completes any of their IDs.
        for (const QString &path : QStringList{"qv-kiro/20261218-094207-311", "qv-vell/20261217-180502-004"}) {
            const QString folder = m_home.path() + QStringLiteral("/qvsettingtool/history/") + path;
            QVERIFY(QDir().mkpath(folder));
            QFile file(folder + QStringLiteral("/snapshot.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Both snapshots get the same contents, without an ID, so the differing IDs expected
            // can only come from the folder names.
            file.write(R"({"format": 1, "action": "presetLoad", "date": "2026-12-18T09:42:07Z", "channels": ["A"]})");
        }

        // Empty parts are kept on purpose: "qvtool preset " gives "qvtool", "preset" and "", so
        // COMP_CWORD is 2 and points at the empty word to complete.
        QStringList words = line.split(QLatin1Char(' '));
        QString script = QStringLiteral("source '%1/completion/qvtool'\nCOMP_WORDS=(").arg(generated);
        // The quotes keep an empty word as an array element. A word in a data row must not contain
        // a single quote itself.
        for (const QString &word : words)
            script += QStringLiteral("'%1' ").arg(word);
        // Prints one candidate per line, so a space inside a name does not split it. With no
        // candidates printf still prints an empty line, which is dropped when the output is split.
        script += QStringLiteral(")\nCOMP_CWORD=%1\n_qvtool\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n").arg(words.size() - 1);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folder of the qvtool under test goes first, so that a call by name finds it before
        // an installed one.
        env.insert(QStringLiteral("PATH"), QFileInfo(qEnvironmentVariable("QV_QVTOOL_BINARY")).path() + QLatin1Char(':')
                                               + env.value(QStringLiteral("PATH")));
        // Points the user folder at m_home, so the developer's own presets and snapshots do not
        // mix with the expected ones.
        env.insert(QStringLiteral("QV_DOCUMENTS_DIR"), m_home.path());
        env.insert(QStringLiteral("QV_EXTRA_PORTS"), QStringLiteral("/dev/qv-test-keypad"));
        const Run completed = run(QStringLiteral("bash"), {QStringLiteral("-c"), script}, env);
        // Checked before the candidates, so a shell error shows its own text.
        QCOMPARE(completed.err, QString());
        QCOMPARE(completed.exitCode, 0);
        QStringList got = completed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A real port list may add the machine's own keypads.
        if (QTest::currentDataTag() == QLatin1String("keypad ports"))
            got = got.filter(QStringLiteral("qv-test"));
        // The order is the folder's, not the completion's.
        got.sort();
        // Both lists are sorted, so a row may name its candidates in whatever order reads best.
        expected.sort();
        QCOMPARE(got, expected);
    }
};

// As no GUI application is created, the test also runs without a display.
QTEST_GUILESS_MAIN(TestQvtoolManual)
#include "test_qvtool_manual.moc"
