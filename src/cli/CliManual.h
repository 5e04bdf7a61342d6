#pragma once

// The manual pages and the shell completion of the tools, written from qvtool's command table so
// that they say what the table says (CMake runs "qvtool --print-man" / "--print-completion" after
// building it). The one-line description of each command and each option lives here too.

#include "CliCommand.h"

#include <QString>

namespace qv::cli {

// What `name` (a command of the table, e.g. "preset load") does, in one sentence; "" if unknown.
QString commandSummary(const QString &name);
// What the option `spec` ("port=", "yes") means, in one sentence; "" if unknown.
QString optionHelp(const QString &spec);

// The commands and options of `table` that have no description here ("command \"history\"").
QStringList undocumented(const CommandTable &table);

// The roff source of the manual page of "qvtool" or "qv-setting-tool"; "" for another name.
QString manPage(const CommandTable &table, const QString &program);
// The completion script for "bash"; "" for another shell.
QString completionScript(const CommandTable &table, const QString &shell);

} // namespace qv::cli
