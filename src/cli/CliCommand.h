#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::cli {

// Exit statuses of every command.
enum ExitCode { ExitOk = 0, ExitDeviceFailed = 1, ExitUsage = 2 };

struct CliCommand
{
    QString name;
    QString synopsis; // one line for the help text, e.g. "ask --port P TEXT"
    std::function<QCoro::Task<int>(QStringList args)> run; // args without the command name
};

using CommandTable = QList<CliCommand>;

// Each group of commands lives in a file of its own and adds itself here.
void registerLinkCommands(CommandTable &table);
void registerIdentifyCommands(CommandTable &table);
void registerReadCommands(CommandTable &table);
void registerSettingsCommands(CommandTable &table);
void registerStickCommands(CommandTable &table);
void registerRecordCommands(CommandTable &table);
void registerDoctorCommands(CommandTable &table);
void registerFlashCommands(CommandTable &table);

// One-line messages: results on standard output, problems on standard error.
void printOut(const QString &line);
void printError(const QString &line);

} // namespace qv::cli
