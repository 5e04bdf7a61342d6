/*
 * Builds sheets from stored files and looks up the macros they mention. Both factories turn preset
 * text into channels through the same helper; a backup then lays its manifest's values over each
 * channel. Macros are a separate, later step: addMacrosFrom() asks referencedMacros() which labels
 * the channels hold, so the channels and the model pointer must be in place before it runs. A
 * source keeps only the model's address, and the model must outlive it.
 */
#include "SheetSource.h"

#include "catalog/ModelCatalog.h"
#include "macro/MacroCommand.h"
#include "macro/MacroFile.h"
#include "macro/MacroStore.h"
#include "settings/AssignmentText.h"
#include "settings/DeviceBackup.h"
#include "settings/PresetFile.h"

namespace qv {

namespace {

SheetChannel channelFromPreset(const ModelDescription &model, const PresetFile &preset, const QString &channel)
{
    SheetChannel sheet;
    sheet.channel = channel;
    for (int slot = 0; slot < model.slotCount(); ++slot)
        sheet.assignments.insert(model.functions.at(slot), preset.assignment(slot).value_or(QString()));
    for (int i = 0; i < model.presetOrder.size(); ++i) {
        // An entry in another state leaves its key out of the map, rather than storing a number
        // that would pass for a real setting.
        const PresetFile::ParamValue value = preset.parameter(model.slotCount(), i);
        if (value.state == PresetFile::ValueState::Value)
            sheet.params.insert(model.presetOrder.at(i), value.value);
    }
    // The index comes from the channel's name and replaces a value the preset may have given for
    // this key. A name the model does not know leaves the key as it was.
    const int index = model.channelIndex(channel);
    if (index >= 0)
        sheet.params.insert(QStringLiteral("channel"), index);
    return sheet;
}

} // namespace

std::optional<SheetSource> SheetSource::fromPreset(const ModelDescription &model, const QString &presetText,
                                                   const QString &channel, QString *why)
{
    const PresetFile preset = PresetFile::parse(presetText);
    if (!preset.isFor(model.id)) {
        if (why)
            *why = QStringLiteral("the preset is not for %1").arg(model.id);
        return std::nullopt;
    }
    SheetSource source;
    source.model = &model;
    source.variant = model.normalVariant;
    source.date = QDate::currentDate();
    // An empty channel name means the model's first channel.
    source.channels.append(channelFromPreset(model, preset, channel.isEmpty() ? model.channels.value(0) : channel));
    return source;
}

std::optional<SheetSource> SheetSource::fromBackup(const ModelDescription &model, const QString &folder, QString *why)
{
    QString refusal;
    const std::optional<BackupContents> contents = DeviceBackup::inspect(folder, model, &refusal);
    if (!contents) {
        if (why)
            *why = refusal;
        return std::nullopt;
    }
    SheetSource source;
    source.model = &model;
    source.variant = contents->manifest.variant;
    source.firmwareVersion = contents->manifest.firmwareVersion;
    source.keyboard = contents->manifest.keyboard;
    source.date = contents->manifest.date.date();
    for (int i = 0; i < contents->manifest.channels.size(); ++i) {
        // Texts and channel names are paired by their position in the backup.
        SheetChannel channel =
            channelFromPreset(model, PresetFile::parse(contents->presetTexts.value(i)), contents->manifest.channels.at(i));
        // Inserted after the preset's values, so the manifest wins on a shared key: a preset's 3
        // and a device value of 5 leave 5. The keyboard below replaces both in the same way;
        // releaseWait does so only when the manifest has one.
        for (auto it = contents->manifest.deviceValues.cbegin(); it != contents->manifest.deviceValues.cend(); ++it)
            channel.params.insert(it.key(), it.value());
        channel.params.insert(QStringLiteral("keyboard"), contents->manifest.keyboard);
        if (contents->manifest.releaseWait)
            channel.params.insert(QStringLiteral("releaseWait"), *contents->manifest.releaseWait);
        source.channels.append(channel);
    }
    return source;
}

QStringList SheetSource::referencedMacros() const
{
    QStringList labels;
    for (const SheetChannel &channel : channels) {
        for (const QString &slot : model->functions) {
            // Only the label part is compared, so a macro sent with outer and inner keys counts as
            // the same macro as one sent alone.
            const QString label = AssignmentText::split(channel.assignments.value(slot)).label;
            if (label.startsWith(MacroCommand::MacroLabelPrefix) && !labels.contains(label))
                labels.append(label);
        }
    }
    return labels;
}

void SheetSource::addMacrosFrom(const QString &macroFolder)
{
    const MacroStore store(macroFolder);
    for (const QString &label : referencedMacros()) {
        bool ok = false;
        // "Macro.3" gives slot 3. "Macro.x" fails the conversion and "Macro.0" is below the first
        // slot, so both are passed over.
        const int slot = label.mid(MacroCommand::MacroLabelPrefix.size()).toInt(&ok);
        if (!ok || slot < 1)
            continue;
        const MacroFile::ReadResult read = MacroFile::parse(store.read(MacroStore::slotFileName(slot)), model->id, Macro{});
        // Without a loaded file the label gets no entry at all, which keeps it distinct from a
        // macro whose command list is empty.
        if (read.status == MacroFile::ReadStatus::Loaded)
            macros.insert(label, read.macro.commands);
    }
}

} // namespace qv
