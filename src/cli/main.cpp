#include "CliCommand.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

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
    registerDoctorCommands(table);
    registerFlashCommands(table);
    return table;
}

void printUsage(const CommandTable &table)
{
    printError(QStringLiteral("usage: qvtool COMMAND [OPTIONS]"));
    for (const CliCommand &command : table)
        printError(QStringLiteral("  qvtool ") + command.synopsis);
}

QCoro::Task<void> runCommand(CliCommand command, QStringList args)
{
    const int code = co_await command.run(args);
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
    const QString name = args.takeFirst();
    for (const CliCommand &command : table) {
        if (command.name != name)
            continue;
        QCoro::Task<void> task;
        QTimer::singleShot(0, &app, [&] { task = runCommand(command, args); });
        return app.exec();
    }
    printError(QStringLiteral("qvtool: unknown command \"%1\"").arg(name));
    printUsage(table);
    return ExitUsage;
}
