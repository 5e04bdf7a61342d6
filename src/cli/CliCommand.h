#pragma once

#include "CliArgs.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::cli {

// Exit statuses of every command.
enum ExitCode { ExitOk = 0, ExitDeviceFailed = 1, ExitUsage = 2 };

// One command of qvtool. The command line is parsed before `run` starts, against `options`;
// wrong options never reach it. Every command also takes --verbose (the link's diagnostic lines
// on standard error) and --help (its synopsis).
//
//     table.append({"macro write", "macro write --port P --slot NAME FILE", {"port=", "model=", "slot="}, runMacroWrite});
struct CliCommand
{
    QString name;        // one word, or two for a sub-command ("preset load")
    QString synopsis;    // one line for the help text, e.g. "ask --port P TEXT"
    QStringList options; // the options it takes: "port=" takes a value, "yes" is a flag
    std::function<QCoro::Task<int>(CliArgs args)> run;
};

using CommandTable = QList<CliCommand>;

// Every command of qvtool, in the order of its help text.
CommandTable allCommands();

// Each group of commands lives in a file of its own and adds itself here.
void registerLinkCommands(CommandTable &table);
void registerIdentifyCommands(CommandTable &table);
void registerReadCommands(CommandTable &table);
void registerSettingsCommands(CommandTable &table);
void registerStickCommands(CommandTable &table);
void registerRecordCommands(CommandTable &table);
void registerMacroCommands(CommandTable &table);
void registerDoctorCommands(CommandTable &table);
void registerFlashCommands(CommandTable &table);
void registerBackupCommands(CommandTable &table);
void registerSheetCommands(CommandTable &table);
void registerWatchCommands(CommandTable &table);
void registerKeysCommands(CommandTable &table);
void registerDiffCommands(CommandTable &table);

// One-line messages: results on standard output, problems on standard error.
void printOut(const QString &line);
void printError(const QString &line);
// A question before a change that cannot be taken back: true with --yes (`yes`), else asks on the
// terminal; anything but "y" or "yes" (an empty or closed input too) is no.
bool confirmOnTerminal(const QString &question, bool yes);
// `text` with control characters shown as \xNN, for text from a device or a file in a message.
QString printable(const QString &text);

} // namespace qv::cli
