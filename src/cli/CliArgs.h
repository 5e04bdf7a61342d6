#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::cli {

// What the command line of one command said, as a plain value a coroutine can take by value.
struct CliArgs
{
    QString command;        // for messages: "read", "preset load", ...
    QStringList positional; // everything that is not an option, in order ("--" ends the options)
    QHash<QString, QString> values;
    QSet<QString> flags;
    // Every option with a value as given, in order, repeats included (values() keeps the last):
    // for a command that takes an option more than once ("diff --preset a --preset b").
    QList<QPair<QString, QString>> given;

    // The value of "--name VALUE" ("" when not given).
    QString value(const QString &name) const { return values.value(name); }
    // Whether "--name" (a flag, or an option with a value) was given.
    bool isSet(const QString &name) const { return flags.contains(name) || values.contains(name); }
};

// Parses `args` (after the command's name) with QCommandLineParser. `optionSpecs` names the
// options the command takes besides --verbose: "port=" takes a value, "yes" is a flag. On wrong usage prints
// "qvtool <command>: <why>" on standard error and gives nothing.
std::optional<CliArgs> parseCliArgs(const QString &command, const QStringList &optionSpecs, const QStringList &args);

} // namespace qv::cli
