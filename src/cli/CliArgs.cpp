#include "CliArgs.h"

#include "CliCommand.h"

#include <QCommandLineParser>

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
    // The parser reads the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("qvtool")} + args)) {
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
    for (const QString &name : withValue) {
        if (parser.isSet(name))
            parsed.values.insert(name, parser.value(name)); // the last one given counts
    }
    for (const QString &name : flags) {
        if (parser.isSet(name))
            parsed.flags.insert(name);
    }
    return parsed;
}

} // namespace qv::cli
