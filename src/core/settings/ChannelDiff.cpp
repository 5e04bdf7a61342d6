/*
 * Brings a channel's configuration from a preset, a device read or a backup into one form and
 * lists what changes from one configuration to another. A source enters only what it knows: a
 * missing entry means unknown, not empty, and the comparison passes over whatever one side lacks.
 * Labels and numbers stay as the source held them and become display text only when a difference
 * is recorded. A configuration points to its model description, which must therefore outlive it.
 */
#include "settings/ChannelDiff.h"

#include "catalog/ModelDescription.h"
#include "device/ChannelReader.h"
#include "i18n/Translations.h"
#include "keys/KeyCatalog.h"
#include "keys/KeyAssignment.h"
#include "settings/AssignmentText.h"
#include "settings/ChannelComparison.h"
#include "settings/DeviceBackup.h"
#include "settings/ParamTexts.h"
#include "settings/PresetFile.h"

namespace qv {

namespace {

// The parameters a configuration may hold: those with a control or a preset write.
void takePresetValues(const ModelDescription &model, const PresetFile &preset, ChannelConfig &config)
{
    // A slot's place in the preset is its index in the model's functions. An assignment that is
    // present but empty is kept, since it means "no key", while an absent one stays unknown.
    for (int slot = 0; slot < model.slotCount(); ++slot) {
        if (const std::optional<QString> assignment = preset.assignment(slot))
            config.assignments.insert(model.functions.at(slot), *assignment);
    }
    // The parameters are found by their position in presetOrder, counted after the slots, so
    // reordering that list would give existing presets' values to other keys.
    for (int position = 0; position < model.presetOrder.size(); ++position) {
        const QString &key = model.presetOrder.at(position);
        const ParamDescription *param = model.parameter(key);
        const PresetFile::ParamValue read = preset.parameter(model.slotCount(), position);
        // Left out are keys the model does not describe, text that is no number, and numbers that
        // the parameter neither accepts nor uses as its "not set" mark. Such a value stays unknown
        // and shows up in no difference.
        if (!param || read.state == PresetFile::ValueState::NotANumber
            || (!param->acceptsStored(read.value) && !param->isNotSet(read.value)))
            continue;
        config.params.insert(key, read.value);
    }
}

QString assignmentShown(const QString &assignment)
{
    // An empty text beside the arrow would look like a missing value, so it is put in words.
    return assignment.isEmpty() ? Translations::text(QStringLiteral("diff.noKey")) : assignment;
}

} // namespace

// A preset names neither channel nor layout here, so both stay unset and channelDifferences()
// takes them from the other side.
ChannelConfig ChannelConfig::fromPreset(const ModelDescription &model, const PresetFile &preset)
{
    ChannelConfig config;
    config.model = &model;
    takePresetValues(model, preset, config);
    return config;
}

ChannelConfig ChannelConfig::fromRead(const ModelDescription &model, const QString &channel,
                                      const QMap<QString, QString> &keyTexts, const QMap<QString, int> &params, int layout)
{
    ChannelConfig config;
    config.model = &model;
    config.channel = channel;
    config.keyboard = layout;
    for (const QString &slot : model.functions) {
        // A slot the read never mentioned has no text at all: nothing is known of it.
        const QString text = keyTexts.value(slot);
        if (!text.isEmpty())
            config.assignments.insert(slot, KeyAssignment::fromKeyText(slot, text).assignment);
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // A value under a key that no read reports says nothing about the device, so it is left
        // out rather than shown as a difference.
        if (model.parameter(it.key()) && readReports(model, it.key()))
            config.params.insert(it.key(), it.value());
    }
    return config;
}

// `index` counts within the manifest's channels, and the preset text is taken at the same index.
// An index out of range gives an empty channel name.
ChannelConfig ChannelConfig::fromBackup(const ModelDescription &model, const BackupContents &backup, int index)
{
    ChannelConfig config;
    config.model = &model;
    config.channel = backup.manifest.channels.value(index);
    config.keyboard = backup.manifest.keyboard;
    takePresetValues(model, PresetFile::parse(backup.presetTexts.value(index)), config);
    // Entered after the preset's values because insert() replaces: where both hold a key, the
    // manifest's device-wide value wins. The layout is kept twice, as a parameter to be compared
    // and in config.keyboard to interpret the labels.
    config.params.insert(QStringLiteral("keyboard"), backup.manifest.keyboard);
    if (backup.manifest.releaseWait)
        config.params.insert(QStringLiteral("releaseWait"), *backup.manifest.releaseWait);
    // Keys the model does not describe are dropped.
    for (auto it = backup.manifest.deviceValues.cbegin(); it != backup.manifest.deviceValues.cend(); ++it) {
        if (model.parameter(it.key()))
            config.params.insert(it.key(), it.value());
    }
    return config;
}

QString ChannelDifference::line() const
{
    // A slot K1 going from A to B reads "K1: A → B".
    return name + QStringLiteral(": ") + current + QStringLiteral(" \u2192 ") + next;
}

QList<ChannelDifference> channelDifferences(const ChannelConfig &current, const ChannelConfig &next)
{
    QList<ChannelDifference> differences;
    // Both sides are interpreted with this one description, the current side's when it has one.
    // With none on either side there is nothing to go by, and the list is empty.
    const ModelDescription *model = current.model ? current.model : next.model;
    if (!model)
        return differences;
    const int codeSpace = int(model->codeSpace);
    // A preset's labels are taken in the layout of the other side, as a load writes them.
    const int currentLayout = current.keyboard.value_or(next.keyboard.value_or(ChannelReader::InitialLayout));
    // If only one side names a layout, both get it: unset and 3 give 3 and 3, while 2 and unset
    // give 2 and 2. If neither does, both get InitialLayout. Two known layouts are each kept.
    const int nextLayout = next.keyboard.value_or(currentLayout);
    const QList<int> &codes = KeyCatalog::codes(codeSpace);
    const QStringList &currentLabels = KeyCatalog::labels(currentLayout, codeSpace);
    const QStringList &nextLabels = KeyCatalog::labels(nextLayout, codeSpace);

    for (const QString &slot : model->functions) {
        // Both sides must know the slot; otherwise a partial read or a short preset would show up
        // as changes.
        if (!current.assignments.contains(slot) || !next.assignments.contains(slot))
            continue;
        const QString a = current.assignments.value(slot);
        const QString b = next.assignments.value(slot);
        // Each side's labels go with its own layout, so a key that merely has another label in the
        // other layout is no difference.
        if (sameAssignment(a, codes, currentLabels, b, codes, nextLabels))
            continue;
        ChannelDifference difference;
        difference.kind = ChannelDifference::Kind::Slot;
        difference.key = slot;
        difference.name = slot;
        difference.current = assignmentShown(a);
        difference.next = assignmentShown(b);
        differences.append(difference);
    }

    // The current side's channel is preferred; a preset has none and leaves it to the other side.
    const QString channelText = current.channel.isEmpty() ? next.channel : current.channel;
    // With -1, every parameter bound to a channel is skipped below and only the unbound ones are
    // compared.
    const int channel = channelText.isEmpty() ? -1 : model->channelIndex(channelText);
    for (const ParamDescription &param : model->parameters) {
        // For channel 1, a parameter bound to channel 0 is skipped and one with a negative channel
        // is compared. A parameter that selects the channel tells which one is meant, not how it
        // is set up.
        if (param.selectsChannel || (param.channel >= 0 && param.channel != channel))
            continue;
        if (!current.params.contains(param.key) || !next.params.contains(param.key))
            continue;
        // The stored numbers decide, not their texts, so two values that are displayed alike still
        // count as a change.
        const int a = current.params.value(param.key);
        const int b = next.params.value(param.key);
        if (a == b)
            continue;
        ChannelDifference difference;
        difference.kind = ChannelDifference::Kind::Parameter;
        difference.key = param.key;
        difference.name = ParamTexts::name(*model, param);
        difference.current = ParamTexts::value(param, a);
        difference.next = ParamTexts::value(param, b);
        // The numbers are kept beside the texts, so that a caller need not parse the display text;
        // a slot's difference leaves them at their defaults.
        difference.currentValue = a;
        difference.nextValue = b;
        differences.append(difference);
    }
    return differences;
}

} // namespace qv
