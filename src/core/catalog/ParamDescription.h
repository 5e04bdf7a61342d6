#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace qv {

// The control a parameter is changed with.
enum class ParamKind {
    Choice,      // a drop-down; stored and written as the entry's index
    Slider,      // a whole number from minimum to maximum
    CheckBox,    // on or off, written as onValue / offValue
    NumberField, // a typed whole number from minimum to maximum
};

// What follows a successful cell write.
enum class ParamFollowUp {
    Complete,                // "complete;"
    ApplyLedColor,           // "ledColor;" with the same wait, and no "complete;"
    ReadChannel,             // the shown channel is read again (a new keyboard layout)
    CompleteThenReadChannel, // "complete;" first, then the read, so the two never overlap
};

// What a control reported, turned into the cell's value and the params value.
struct ParamValue
{
    int written;
    int stored;
};

// One parameter of one model, described once: how the screen shows it, which values it takes
// and how a change reaches the device. The cell is the memory map's cell of `key` on the shown
// channel (MemoryMap::paramCell).
struct ParamDescription
{
    QString key;      // the params key, also the memory map's key: "mode", "ledB", ...
    ParamKind kind = ParamKind::Choice;
    QString labelKey; // catalogue key of its caption or heading: "main2.mode"

    QStringList choices;        // Choice: the entries, index 0 first
    QStringList entryLabelKeys; // Choice: catalogue keys of the entries' shown texts; empty: as they are
    int minimum = 0;            // Slider, NumberField
    int maximum = 0;
    int onValue = 1;            // CheckBox
    int offValue = 0;
    // Choice of an LED colour cell: the entry at this index (the channel's own colour) is written
    // as 255, the other as 0; the index is what params keeps. -1: the index itself is written.
    int ownColour = -1;

    int channel = -1;             // shown and written only while this channel index is shown; -1 always
    bool selectsChannel = false;  // the channel drop-down: choosing reads that channel, nothing is written
    bool onScreen = true;         // false: only a preset load writes it (Tarn's rotation)
    bool writesOnRelease = false; // a slider whose drag only moves params; the write comes on release
    bool latestValueOnly = false; // values come faster than the device takes them: one write at a
                                  // time, the newest waiting value next (dragged slider, typing)
    bool storedBeforeWrite = false; // params takes the value first and keeps it when the write fails

    int waitMs = 5; // the wait after the cell write (and after "ledColor;")
    ParamFollowUp followUp = ParamFollowUp::Complete;

    // After a successful write of this entry, this message (Pad mode).
    QString noteEntry;
    QString noteKey;

    bool shownOn(int channelIndex) const { return channel < 0 || channel == channelIndex; }

    // The cell and params values of what a control reported: a Choice's entry text, a Slider's
    // number (rounded, halves away from zero), a CheckBox's state (bool, or "on"/"off",
    // "true"/"false", "1"/"0"), a NumberField's text. Nothing for a value the control could not
    // report (an entry not in the list, a number out of range, not a number).
    std::optional<ParamValue> encode(const QVariant &controlValue) const;
    // What the control shows for a params value: the entry text, the box's state, the number,
    // the field's text. Nothing for a value the control cannot show (a choice index out of range).
    std::optional<QVariant> controlValue(int stored) const;
    // Whether a params value can be shown and written as it is (a preset's value, for example).
    bool acceptsStored(int stored) const { return controlValue(stored).has_value(); }

    // The value of a cell never set (erased memory). A read takes it as it comes where no
    // conversion applies, so a preset or backup of a fresh device holds it.
    static constexpr int NotSet = 255;
    // Whether `stored` is that value and none of the control's own (a choice index, a number in
    // range, the box's on or off): it is then kept, written back and read back as it is, so a
    // device's values round-trip whatever they are.
    bool isNotSet(int stored) const;
    // The values the control takes, for a one-line hint: "Game, Work, Mouse, Pad", "0 to 100",
    // "on or off".
    QString expectedValues() const;
};

} // namespace qv
