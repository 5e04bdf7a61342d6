#pragma once

#include "macro/Macro.h"

#include <QString>

namespace qv {

// The macro file: UTF-8 lines joined by "\n", no line break after the last one.
//   qv-kiro          the model id the macro was made for
//   1                iteration
//   1                macroMode
//   0                always "0", not read
//   Write Key => a   the commands, one a line
// writeKeyWait is not kept: a loaded macro takes the editor's.
namespace MacroFile {

QString format(const QString &modelId, const Macro &macro);

enum class ReadStatus {
    Loaded,
    WrongDevice, // line 1 is not this model's id: "macro.errDevice"
    Unreadable,  // empty, under three lines, or line 2 or 3 not a whole number, or a mode other than 0 and 1: nothing shown
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Unreadable;
    Macro macro; // when Loaded: iteration, mode and commands from the file, the rest from `current`
};

// Reads `text` for `modelId` (compared in lower case). Empty lines among the commands are
// dropped; the others are kept as they stand, however many there are.
ReadResult parse(const QString &text, const QString &modelId, const Macro &current);

} // namespace MacroFile
} // namespace qv
