/*
 * Turns text into child processes and their collected output. Each script line is split into
 * words, the words start a QProcess, and its end is awaited on the event loop, so the calling
 * thread must run one. Finished programs gather as results in script order, while a failure leaves
 * as a CommandError and discards those gathered so far. One caller prints the results or the
 * error, the other hands on the first program's output.
 */
#include "platform/CommandRunner.h"

#include "platform/ConsoleLine.h"

#include <QCoroSignal>
#include <QProcess>

namespace qv {

namespace {

// For reading only: blank or empty words get quotes, but quotes inside a word are not escaped. The
// words ls, "my file" and an empty one show as ls 'my file' ''.
QString quoteForDisplay(const QStringList &words)
{
    QStringList shown;
    for (const QString &word : words)
        shown << (word.isEmpty() || word.contains(QLatin1Char(' ')) ? QLatin1Char('\'') + word + QLatin1Char('\'') : word);
    return shown.join(QLatin1Char(' '));
}

// Tells once that a process is no longer running: it ended, or it never started. QCoro cannot
// await QProcess::stateChanged itself: the signal is private, and QCoro binds a reference to
// its private tag, which Qt passes as a null pointer (undefined behaviour, caught by UBSan).
class ProcessEnd : public QObject
{
    Q_OBJECT
public:
    // Construct it before start(), or a program that ends quickly could change state unseen.
    explicit ProcessEnd(QProcess *process)
    {
        connect(process, &QProcess::stateChanged, this, [this](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning && !m_told) {
                m_told = true;
                Q_EMIT ended();
            }
        });
    }

Q_SIGNALS:
    void ended();

private:
    bool m_told = false;
};

} // namespace

// Gives, for example, "ls -m /dev (exit code 0)" with the trimmed output on the lines below.
// Standard error is left out.
QString CommandResult::describe() const
{
    QString text = quoteForDisplay(QStringList{program} + arguments)
                   + QStringLiteral(" (exit code %1)").arg(exitCode);
    const QString out = QString::fromLocal8Bit(standardOutput).trimmed();
    if (!out.isEmpty())
        text += QLatin1Char('\n') + out;
    return text;
}

// One pass with a three-state machine; quotes change the state without ending the word, which is
// how adjacent parts join. The line say "a \"b\" c" gives two words: say, and a "b" c. `error` is
// untouched on success.
std::optional<QStringList> splitCommandLine(const QString &line, QString *error)
{
    enum class State { Plain, Single, Double };
    State state = State::Plain;
    QStringList words;
    QString word;
    bool inWord = false; // true once the current word has begun, even if it is '' (empty)

    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        switch (state) {
        case State::Plain:
            // A carriage return counts as a blank, so a script with CRLF line ends does not pass
            // one on in the last argument. Runs of blanks add no words, as inWord is already
            // false.
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')) {
                if (inWord)
                    words << word;
                word.clear();
                inWord = false;
            } else if (c == QLatin1Char('\'')) {
                state = State::Single;
                inWord = true;
            } else if (c == QLatin1Char('"')) {
                state = State::Double;
                inWord = true;
            } else if (c == QLatin1Char('\\')) {
                if (i + 1 >= line.size()) {
                    if (error)
                        *error = QStringLiteral("trailing backslash");
                    return std::nullopt;
                }
                // Steps past the escaped character here, so the loop never sees it as a quote or
                // blank.
                word += line.at(++i);
                inWord = true;
            } else {
                word += c;
                inWord = true;
            }
            break;
        case State::Single:
            if (c == QLatin1Char('\''))
                state = State::Plain;
            else
                word += c;
            break;
        case State::Double:
            if (c == QLatin1Char('"')) {
                state = State::Plain;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size()
                       && (line.at(i + 1) == QLatin1Char('"') || line.at(i + 1) == QLatin1Char('\\'))) {
                word += line.at(++i);
            } else {
                // Before anything but a quote or another backslash, a backslash stays: "a\n" keeps
                // both the backslash and the n.
                word += c;
            }
            break;
        }
    }
    if (state != State::Plain) {
        if (error)
            *error = QStringLiteral("unterminated quote");
        return std::nullopt;
    }
    // The last word has no blank after it to store it.
    if (inWord)
        words << word;
    return words;
}

// `script` is taken by value because the coroutine's frame must own it across suspensions.
QCoro::Task<QList<CommandResult>> runCommandLines(QString script)
{
    QList<CommandResult> results;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QString parseError;
        const std::optional<QStringList> words = splitCommandLine(line, &parseError);
        if (!words)
            throw CommandError(QStringLiteral("%1 in: %2").arg(parseError, line).toStdString());
        if (words->isEmpty())
            continue;

        CommandResult result;
        result.program = words->first();
        result.arguments = words->mid(1);

        QProcess process;
        process.setProgram(result.program);
        process.setArguments(result.arguments);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Declared after `process`, so it is destroyed first.
        ProcessEnd end(&process);
        process.start(QIODevice::ReadOnly);
        // No time limit: a flashing tool may run for long and ends by itself. Waiting on the
        // state covers a program that never starts as well as one that ends.
        if (process.state() != QProcess::NotRunning)
            co_await qCoro(&end, &ProcessEnd::ended);
        // Comes before the exit checks, as a program that never started has no exit status to
        // judge.
        if (process.error() == QProcess::FailedToStart)
            throw CommandError(QStringLiteral("%1: %2").arg(result.program, process.errorString()).toStdString());
        result.standardOutput = process.readAllStandardOutput();
        result.standardError = process.readAllStandardError();
        // An exit code means something only after a normal exit, so crashes are sorted out first.
        if (process.exitStatus() == QProcess::CrashExit)
            throw CommandError(QStringLiteral("%1 crashed").arg(result.program).toStdString());
        result.exitCode = process.exitCode();
        if (result.exitCode != 0) {
            QString message = QStringLiteral("%1 exited with code %2").arg(quoteForDisplay(*words)).arg(result.exitCode);
            const QString err = QString::fromLocal8Bit(result.standardError).trimmed();
            if (!err.isEmpty())
                message += QStringLiteral(": ") + err;
            throw CommandError(message.toStdString());
        }
        results << result;
    }
    co_return results;
}

// An empty or blank command runs nothing and prints "[]".
QCoro::Task<void> terminalProcess(QString command)
{
    try {
        const QList<CommandResult> results = co_await runCommandLines(command);
        QStringList shown;
        for (const CommandResult &result : results)
            shown << result.describe();
        printLine(QStringLiteral("[") + shown.join(QStringLiteral(", ")) + QStringLiteral("]"));
    } catch (const CommandError &error) {
        printLine(QStringLiteral("error: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<QString> terminalProcessString()
{
    const QList<CommandResult> results = co_await runCommandLines(QStringLiteral("ls -m /dev"));
    co_return results.isEmpty() ? QString() : QString::fromLocal8Bit(results.first().standardOutput);
}

} // namespace qv

#include "CommandRunner.moc"
