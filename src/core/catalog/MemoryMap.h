#pragma once

#include <QString>

#include <optional>

namespace qv {

// Where each setting lives in the device, for one addressing family. Channels are given as
// their index (0 = A, 1 = B; Ravo 0..9 for "1".."10"), slots as their index in the model's
// function list. An address routine answers nothing for a cell that doesn't exist.
//
// Parameter keys are those of params: channel parameters "mode", "senseFwd", "senseLeft",
// "senseBwd", "senseRight", "stickMode", "rotation", "mouseVel", "wheelVel" (Ravo also "led",
// "ledR", "ledG", "ledB"); device-wide cells "keyboard", "led", "ledA", "ledB" (three-digit
// models), "releaseWait" (Ravo), and the stick calibration cells "stickX", "stickY",
// "stickAngle".
//
// Ravo's slots 50 to 53 ("Bwd", "Right", "V2", "V3") have a main cell and a function flag cell
// but no modifier cells: each modifier bank holds 50 slots per channel, and the formulas would
// land on other slots' cells (or, for channel "10", in the macro area). So firstModifier() and
// secondModifier() answer nothing for them: a read never takes another slot's modifier for
// theirs, and a write must not touch those cells (an assignment with modifiers on these slots
// is refused, not written in part).
class MemoryMap
{
public:
    virtual ~MemoryMap() = default;

    virtual std::optional<int> mainSlot(int channel, int slot) const = 0;
    virtual std::optional<int> firstModifier(int channel, int slot) const = 0;
    virtual std::optional<int> secondModifier(int channel, int slot) const = 0;
    // Ravo only: 1 when the main cell holds a code of 256 or above (minus 256), else 0.
    virtual std::optional<int> functionFlag(int channel, int slot) const = 0;
    std::optional<int> keyCell(int channel, int slot, int kind) const;

    virtual std::optional<int> channelParam(int channel, const QString &key) const = 0;
    virtual std::optional<int> deviceCell(const QString &key) const = 0;
    // The cell of a params key: the channel's own cell, else the device-wide one.
    std::optional<int> paramCell(int channel, const QString &key) const;

    // First cell of a channel's parameters (three-digit: the channel base).
    virtual int channelBase(int channel) const = 0;

    // Number of digits of an address on the wire: 3 or 4.
    virtual int addressDigits() const = 0;
    // The address as it is sent: "298"; Ravo zero-filled to four digits, "0200".
    QString addressText(int address) const;
    // A cell write: address, the value in decimal, ";" ("2982;", "016173;").
    QString writeCommand(int address, int value) const;
};

} // namespace qv
