#include "CliCommand.h"
#include "CliManual.h"

#include "link/LinkConsole.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <memory>
#include <cstdio>

using namespace qv::cli;

namespace qv::cli {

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
    registerSheetCommands(table);
    registerDiffCommands(table);
    registerWatchCommands(table);
    registerKeysCommands(table);
    return table;
}

} // namespace qv::cli

namespace {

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
    // The sheet draws text, which needs Qt's font database and so a GUI application; it never
    // opens a window, so it needs no display either.
    const bool drawing = argc > 1 && qstrcmp(argv[1], "sheet") == 0;
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application(drawing ? new QGuiApplication(argc, argv)
                                                          : new QCoreApplication(argc, argv));
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("qvtool"));
    const CommandTable table = allCommands();

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        printUsage(table);
        return args.isEmpty() ? ExitUsage : ExitOk;
    }
    // For the build: the manual pages and the completion are written from this table.
    if (args.size() == 2 && (args.first() == QLatin1String("--print-man") || args.first() == QLatin1String("--print-completion"))) {
        const QStringList missing = undocumented(table);
        if (!missing.isEmpty()) {
            printError(QStringLiteral("qvtool: no description in CliManual.cpp of ") + missing.join(QStringLiteral(", ")));
            return ExitDeviceFailed;
        }
        const QString text = args.first() == QLatin1String("--print-man") ? manPage(table, args.at(1))
                                                                          : completionScript(table, args.at(1));
        if (text.isEmpty()) {
            printError(QStringLiteral("qvtool: nothing to print for \"%1\"").arg(printable(args.at(1))));
            return ExitUsage;
        }
        fputs(text.toUtf8().constData(), stdout);
        return ExitOk;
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
