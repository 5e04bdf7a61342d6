#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace qv {

// One program run by the command runner and how it ended.
struct CommandResult
{
    QString program;
    QStringList arguments;
    int exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;

    QString describe() const;
};

// A command line that could not be parsed, a program that could not start or crashed,
// or one that ended with a non-zero exit code.
class CommandError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Splits one command line into words by shell quoting rules: blanks separate words, single
// quotes keep everything literally, double quotes group words and honour \" and \\, a backslash
// outside quotes takes the next character literally, and adjacent parts join into one word
// ('a b'c is the single word "a bc"). No other shell syntax exists here: no variables,
// globbing, pipes or redirections. Gives nothing for an unterminated quote or a trailing
// backslash; `error` then says why.
std::optional<QStringList> splitCommandLine(const QString &line, QString *error = nullptr);

// Runs each non-blank line of `script` as one program with its argument list, one after
// another, in the user's environment. The words go to the program as they are, never
// through a shell, so no file name can change what a command does. Throws CommandError at
// the first line that does not parse, cannot start, crashes or exits non-zero; later lines
// do not run.
QCoro::Task<QList<CommandResult>> runCommandLines(QString script);

// Runs `command` through the runner; prints the results on the console, or "error: " and the
// error. Never fails towards the caller.
QCoro::Task<void> terminalProcess(QString command);

// The standard output of "ls -m /dev". Errors reach the caller as CommandError.
QCoro::Task<QString> terminalProcessString();

} // namespace qv
