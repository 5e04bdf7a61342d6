#pragma once

#include "macro/Macro.h"
#include "macro/MacroStore.h"
#include "macro/MacroTarget.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qv {

// Writing a macro into a device slot (the editor's slot buttons and `qvtool macro write`).
//
// Slot n with base address B: B <- macroMode and B+1 <- iteration, each checked; then three cells
// per command from B+3 (kind code, value byte, extra field); then kind 0 after the last command;
// then the slot's file ("01".."60") in the macro folder. Addresses have at least three digits.
//   Kiro slot 2, "Write Key => a", iteration 1, mode 1, release wait 10:
//   "0501;" "0511;" "0533;" "05497;" "05510;" "056000;"
namespace MacroWrite {

struct Text
{
    QString text;  // e.g. "05497;"
    bool checked;  // sent with SerialWriteCheck (mode and iteration), else SerialWrite
    bool operator==(const Text &) const = default;
};

// A(x): decimal, zero-padded to three digits.
QString address(int x);

// The message (current locale) of the first rule the macro breaks, or nothing when it can be
// written: the limits (commands, iteration, release wait), then each command in order (a kind
// the device knows, a key of the current layout, a wait of 1 to 65279, a macro number the
// model has).
std::optional<QString> refusal(const Macro &macro, const MacroTarget &target);

bool isSlot(const MacroTarget &target, int slot);

// Every text a write of `macro` to `slot` sends, in order. Only for a macro without a refusal
// and a slot of the target.
QList<Text> texts(const Macro &macro, const MacroTarget &target, int slot);

enum class Outcome {
    Written,     // every text was sent and the slot file saved: "macro.written"
    Refused,     // nothing was sent; `message` says why (empty for a slot the model lacks)
    WriteFailed, // a text could not be sent (or the device was not confirmed, or another
                 // program kept the port); the sequence stopped there, no slot file
    OtherDevice, // another model answered on the port: nothing was sent, `message` says so
    FileFailed,  // every text was sent, but the slot file could not be saved; `message` names why
};

struct Result
{
    Outcome outcome = Outcome::Refused;
    QString message; // in the current locale
    QString answeredModel; // for OtherDevice: the model the device gave
};

// Called after each text with the number sent so far and the total.
using Progress = std::function<void(int done, int total)>;

QCoro::Task<Result> write(QString portName, Macro macro, MacroTarget target, int slot, MacroStore store,
                          Progress progress = {});

} // namespace MacroWrite
} // namespace qv
