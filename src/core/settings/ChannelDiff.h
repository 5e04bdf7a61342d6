#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

struct BackupContents;
struct ModelDescription;
class PresetFile;

// One channel's configuration as typed data, whatever it came from: a read of the device, a
// preset, a channel of a backup or a snapshot. What a source does not hold is absent (a preset
// has no layout and no device-wide values; a read leaves out the values a dump never reports).
struct ChannelConfig
{
    const ModelDescription *model = nullptr;
    QString channel;             // "A", Ravo "1".."10"; "" for a preset, which has no channel of its own
    std::optional<int> keyboard; // the layout index the labels belong to; none for a preset
    QMap<QString, QString> assignments; // slot -> "", a label, or "outer + inner + label"
    QMap<QString, int> params;          // params keys as the settings model keeps them

    // What a preset load would write: the key lines it takes and the parameters it writes (a
    // missing parameter line is 0, as the load takes it; one that is not a number, or a value its
    // control refuses, is left out).
    static ChannelConfig fromPreset(const ModelDescription &model, const PresetFile &preset);
    // A channel as read from the device (ChannelReader, or the settings screen's own read):
    // its key texts ("slot : assignment"), its params and the layout the read used.
    static ChannelConfig fromRead(const ModelDescription &model, const QString &channel,
                                  const QMap<QString, QString> &keyTexts, const QMap<QString, int> &params, int layout);
    // The channel at `index` of a checked backup (DeviceBackup::inspect), with the backup's layout
    // and the device-wide values its manifest keeps.
    static ChannelConfig fromBackup(const ModelDescription &model, const BackupContents &backup, int index);
};

// One thing that differs between two configurations of a channel, in the user's language.
struct ChannelDifference
{
    enum class Kind { Slot, Parameter };
    Kind kind = Kind::Slot;
    QString key;     // the slot name, or the params key
    QString name;    // the slot name, or the parameter's caption as the screen shows it
    QString current; // what the first configuration holds, as shown
    QString next;    // what the second one holds, as shown
    std::optional<int> currentValue, nextValue; // a parameter's params values

    // "3: A → Ctrl + B", "Mode: Game → Mouse".
    QString line() const;
};

// What changes from `current` to `next`: the slots in the model's order, then the parameters in
// the model's order. Keys are compared through their codes, each in its own layout (a preset's
// labels are taken in the other side's layout, as a load takes them), so two names of one key are
// no difference. Only what both sides hold is compared, and only the parameters a user can change
// on that channel (no channel selector, no other channel's LED colour). Empty when both are equal.
QList<ChannelDifference> channelDifferences(const ChannelConfig &current, const ChannelConfig &next);

// The differences of one channel of an operation (a preset load, a channel of a restore), for
// the question before it. `unread`: the channel's present configuration could not be read, so
// nothing can be said of what changes.
struct ChannelChanges
{
    QString channel; // "" when the question concerns the shown channel only
    bool unread = false;
    QList<ChannelDifference> differences;
};

} // namespace qv
