#include "CliCommand.h"

#include "link/LinkConsole.h"

#include <QCoreApplication>
#include <QTimer>

using namespace qv::cli;

namespace {

CommandTable allCommands()
{
    CommandTable table;
    registerLinkCommands(table);
    registerIdentifyCommands(table);
    registerReadCommands(table);
    registerSettingsCommands(table);
    registerStickCommands(table);
    registerRecordCommands(table);
    registerMacroCommands(table);
    registerBackupCommands(table);
    registerDoctorCommands(table);
    registerFlashCommands(table);
    registerKeysCommands(table);
    return table;
}

void printUsage(const CommandTable &table)
{
    printError(QStringLiteral("usage: qvtool COMMAND [OPTIONS]"));
    for (const CliCommand &command : table)
        printError(QStringLiteral("  qvtool ") + command.synopsis);
}

// The command the arguments start with: a two-word name ("preset load") before a one-word one.
const CliCommand *findCommand(const CommandTable &table, const QStringList &args, int *words)
{
    for (int count : {2, 1}) {
        if (args.size() < count)
            continue;
        const QString name = args.mid(0, count).join(QLatin1Char(' '));
        for (const CliCommand &command : table) {
            if (command.name == name) {
                *words = count;
                return &command;
            }
        }
    }
    return nullptr;
}

// "qvtool preset frobnicate": names the sub-commands that exist.
QStringList subCommandsOf(const CommandTable &table, const QString &group)
{
    QStringList subs;
    for (const CliCommand &command : table) {
        if (command.name.startsWith(group + QLatin1Char(' ')))
            subs << command.name.mid(group.size() + 1);
    }
    return subs;
}

QCoro::Task<void> runCommand(CliCommand command, CliArgs args)
{
    // The call stays out of the co_await expression: g++ 12 destroys the by-value argument built
    // there twice.
    QCoro::Task<int> run = command.run(std::move(args));
    const int code = co_await std::move(run);
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvtool"));
    const CommandTable table = allCommands();

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        printUsage(table);
        return args.isEmpty() ? ExitUsage : ExitOk;
    }
    int words = 0;
    const CliCommand *command = findCommand(table, args, &words);
    if (!command) {
        const QStringList subs = subCommandsOf(table, args.first());
        const QString second = args.value(1);
        if (!subs.isEmpty() && (second == QLatin1String("--help") || second == QLatin1String("-h") || second == QLatin1String("help"))) {
            // "qvtool preset --help": the group's commands, as each command's --help shows it.
            for (const CliCommand &each : table) {
                if (each.name.startsWith(args.first() + QLatin1Char(' ')))
                    printOut(QStringLiteral("usage: qvtool ") + each.synopsis);
            }
            return ExitOk;
        }
        if (!subs.isEmpty()) {
            printError(QStringLiteral("qvtool %1: unknown sub-command \"%2\" (%3)")
                           .arg(args.first(), printable(args.value(1)), subs.join(QStringLiteral(", "))));
            return ExitUsage;
        }
        printError(QStringLiteral("qvtool: unknown command \"%1\"").arg(printable(args.first())));
        printUsage(table);
        return ExitUsage;
    }
    args = args.mid(words);
    // "--help" among the options (not after "--") shows the command's synopsis.
    const qsizetype optionsEnd = args.indexOf(QLatin1String("--"));
    const qsizetype help = args.indexOf(QLatin1String("--help"));
    if (help >= 0 && (optionsEnd < 0 || help < optionsEnd)) {
        printOut(QStringLiteral("usage: qvtool ") + command->synopsis);
        return ExitOk;
    }
    const std::optional<CliArgs> parsed = parseCliArgs(command->name, command->options, args);
    if (!parsed)
        return ExitUsage;
    // The link's diagnostic lines would bury the one-line result, and standard output carries
    // results only: --verbose shows them on standard error.
    qv::setLinkConsoleSink([verbose = parsed->isSet(QStringLiteral("verbose"))](const QString &line) {
        if (verbose)
            printError(line);
    });
    QCoro::Task<void> task;
    QTimer::singleShot(0, &app, [&] { task = runCommand(*command, *parsed); });
    return app.exec();
}
