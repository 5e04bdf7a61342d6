/*
 * Turns the words after a command's name into a CliArgs, or prints one line and gives nothing.
 * QCommandLineParser does the reading between two passes of this code: one swaps negative numbers
 * for tokens beforehand, the other swaps them back in positionals and values. Options with a value
 * and flags are kept in separate lists, because they are fetched differently afterwards.
 */
#include "CliArgs.h"

#include "CliCommand.h"

#include <QCommandLineParser>
#include <QHash>
#include <QRegularExpression>

namespace qv::cli {

namespace {

QString optionText(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

std::optional<CliArgs> parseCliArgs(const QString &command, const QStringList &optionSpecs, const QStringList &args)
{
    QCommandLineParser parser;
    // Makes "-port" mean --port; Qt's default would read it as the short options p, o, r and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QStringList withValue;
    QStringList flags;
    // Every command takes --verbose.
    for (const QString &spec : optionSpecs + QStringList{QStringLiteral("verbose")}) {
        if (spec.endsWith(QLatin1Char('='))) {
            withValue << spec.chopped(1);
            parser.addOption(QCommandLineOption(withValue.last(), QString(), QStringLiteral("value")));
        } else {
            flags << spec;
            parser.addOption(QCommandLineOption(spec));
        }
    }
    // A negative number ("set mouseVel -1") is a value, not an option: it goes through the parser
    // as a stand-in and comes back as given, so the command can name what is wrong with it.
    static const QRegularExpression negativeNumber(QStringLiteral("^-[0-9]+$"));
    QStringList stand = args;
    QHash<QString, QString> negatives;
    // What follows "--" is positional for the parser anyway, so it needs no token.
    for (qsizetype i = 0; i < stand.size() && stand.at(i) != QLatin1String("--"); ++i) {
        if (negativeNumber.match(stand.at(i)).hasMatch()) {
            // The token must not start with a hyphen. The index keeps tokens distinct: for
            // "mouseVel -1" it is 1.
            const QString token = QStringLiteral("\u0001neg%1").arg(i);
            negatives.insert(token, stand.at(i));
            stand[i] = token;
        }
    }
    // The parser reads the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("qvtool")} + stand)) {
        const QStringList unknown = parser.unknownOptionNames();
        QString why = parser.errorText();
        if (!unknown.isEmpty())
            why = optionSpecs.isEmpty() ? QStringLiteral("takes no arguments")
                                          : QStringLiteral("unknown option \"%1\"").arg(optionText(unknown.first()));
        printError(QStringLiteral("qvtool %1: %2").arg(command, why));
        return std::nullopt;
    }
    CliArgs parsed;
    parsed.command = command;
    parsed.positional = parser.positionalArguments();
    for (QString &positional : parsed.positional)
        positional = negatives.value(positional, positional);
    for (const QString &name : withValue) {
        if (parser.isSet(name)) {
            const QString value = parser.value(name); // the last one given counts
            parsed.values.insert(name, negatives.value(value, value));
        }
    }
    // optionNames() repeats a name for each time it was given, and values() lists that name's
    // values in the same order. The counter pairs them: "--preset a --preset b" takes value 0,
    // then value 1.
    QHash<QString, int> taken;
    for (const QString &name : parser.optionNames()) {
        if (!withValue.contains(name))
            continue;
        const QString value = parser.values(name).value(taken[name]++);
        parsed.given.append({name, negatives.value(value, value)});
    }
    for (const QString &name : flags) {
        if (parser.isSet(name))
            parsed.flags.insert(name);
    }
    return parsed;
}

} // namespace qv::cli
