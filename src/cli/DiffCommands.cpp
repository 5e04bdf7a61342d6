// qvtool diff: what differs between two configurations of a channel, from the device, a preset,
// a backup or a snapshot. Ends as diff(1) does: 0 equal, 1 different, 2 on any problem.
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliJson.h"

#include "catalog/ModelCatalog.h"
#include "device/ChannelReader.h"
#include "i18n/LanguagePreference.h"
#include "i18n/Translations.h"
#include "platform/UserFiles.h"
#include "settings/ChannelDiff.h"
#include "settings/SnapshotStore.h"
#include "settings/DeviceBackup.h"
#include "settings/PresetFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace qv::cli {

namespace {

// Compares two channel configurations and prints the differences as lines or as one JSON object.
// runDiff turns the options into two Source records, loads a ChannelConfig for each and hands both
// to channelDifferences. The model pointer is shared by the loading steps: --model, a folder or a
// device sets it, and the later steps rely on it, so their order matters. The helpers print their
// own message and return nothing on failure, and runDiff then only has to return ExitTrouble.
const QString Synopsis = QStringLiteral(
    "diff SOURCE SOURCE [--model ID] [--channel C] [--json], each SOURCE one of --port P, --preset NAME, "
    "--backup DIR, --snapshot ID");

// These three values are the command's contract with scripts, so a failure must not end with 1,
// which would read as "different".
constexpr int ExitEqual = 0;
constexpr int ExitDifferent = 1;
constexpr int ExitTrouble = 2;

// One side of the comparison as the options named it.
struct Source
{
    QString kind;    // "port", "preset", "backup", "snapshot"
    QString name;    // the option's value
    // Starts as what --channel said and is filled in by fromFolder or fromDevice once the real
    // channel is known, so the JSON output names the channel that was compared.
    QString channel; // "" for the source's first channel (a preset has none of its own)

    // A preset is applied to no particular channel here, so --channel values are not handed to it
    // and do not count it as a taker.
    bool takesChannel() const { return kind != QLatin1String("preset"); }
    QJsonObject json() const
    {
        QJsonObject object;
        object.insert(QStringLiteral("source"), kind);
        object.insert(QStringLiteral("name"), name);
        if (!channel.isEmpty())
            object.insert(QStringLiteral("channel"), channel);
        return object;
    }
};

// Returns the exit status so that runDiff can report and leave in one statement. Helpers that
// return an optional ignore the value and return nullopt instead.
int trouble(const QString &why)
{
    printError(QStringLiteral("qvtool diff: ") + why);
    return ExitTrouble;
}

// The two sources, in the order given, with their channels: one --channel counts for both, two
// go to the sources that take one, in order. Nothing (after the message) on wrong usage.
std::optional<QList<Source>> sourcesOf(const CliArgs &args)
{
    static const QStringList kinds{QStringLiteral("port"), QStringLiteral("preset"), QStringLiteral("backup"),
                                   QStringLiteral("snapshot")};
    QList<Source> sources;
    QStringList channels;
    // Walks args.given and not args.values because the same option may come twice, as in --port A
    // --port B, and the order decides which side is "current" and which is "new".
    for (const auto &[name, value] : args.given) {
        if (kinds.contains(name))
            sources.append({name, value, QString()});
        else if (name == QLatin1String("channel"))
            channels.append(value);
    }
    if (sources.size() != 2 || !args.positional.isEmpty()) {
        trouble(QStringLiteral("give two of --port, --preset, --backup and --snapshot"));
        return std::nullopt;
    }
    // With --preset N --port P only the port takes a channel, so taking is 1 and a second
    // --channel is refused, as it would have no source to go to.
    const int taking = int(std::count_if(sources.cbegin(), sources.cend(), [](const Source &s) { return s.takesChannel(); }));
    if (channels.size() > 2 || (channels.size() == 2 && taking < 2)) {
        trouble(QStringLiteral("give --channel once for both sources, or once for each source that has channels"));
        return std::nullopt;
    }
    int next = 0;
    for (Source &source : sources) {
        if (!source.takesChannel() || channels.isEmpty())
            continue;
        // One channel is shared by the takers. With two, next moves on only for sources that take
        // one: --port P --backup D --channel A --channel B gives A to the port and B to the
        // backup.
        source.channel = channels.size() == 1 ? channels.first() : channels.at(next++);
    }
    return sources;
}

// The folder of the snapshot ID: <user folder>/history/<model>/<ID>. "" when there is none.
QString snapshotFolder(const QString &userFolder, const QString &id)
{
    return SnapshotStore::find(userFolder, id).value_or(QString());
}

// What a backup folder (or a snapshot's) holds on the source's channel. `model` is set from the
// manifest when it is not known yet.
std::optional<ChannelConfig> fromFolder(const CliArgs &args, Source &source, const QString &folder,
                                        const ModelDescription *&model)
{
    // A model that is already known, from --model or from the other source, is kept, and inspect
    // below then checks the folder against it. Setting it here passes it on to the sources loaded
    // later, through the reference.
    if (!model) {
        CliArgs asked = args;
        model = backupModel(asked, folder);
        if (!model) {
            if (!args.isSet(QStringLiteral("model")))
                trouble(QStringLiteral("%1 is no backup folder").arg(printable(folder)));
            return std::nullopt;
        }
    }
    QString refusal;
    const std::optional<BackupContents> contents = DeviceBackup::inspect(folder, *model, &refusal);
    if (!contents) {
        trouble(refusal);
        return std::nullopt;
    }
    const QStringList &channels = contents->manifest.channels;
    // value(0) gives an empty string when the manifest lists no channels. The lookup below then
    // finds nothing and the source is refused instead of an index being read out of range.
    if (source.channel.isEmpty())
        source.channel = channels.value(0);
    const int index = int(channels.indexOf(source.channel));
    if (index < 0) {
        trouble(QStringLiteral("%1 holds no channel \"%2\" (it holds %3)")
                    .arg(printable(source.name), printable(source.channel), channels.join(QStringLiteral(", "))));
        return std::nullopt;
    }
    // The index is the channel's position in the manifest's list, not in the model's own channel
    // list.
    return ChannelConfig::fromBackup(*model, *contents, index);
}

// A channel read from the device on the source's port.
QCoro::Task<std::optional<ChannelConfig>> fromDevice(CliArgs args, Source *source, const ModelDescription **model)
{
    // args is a copy owned by this coroutine, so these edits reach neither the caller nor the
    // other source. source and model point at the caller's variables, which must live until the
    // task has finished; runDiff awaits it at once.
    args.values.insert(QStringLiteral("port"), source->name);
    // The option may hold a channel meant for the other source. It is dropped first and set again
    // only if this source was given one, which leaves the choice to openDevice otherwise.
    args.values.remove(QStringLiteral("channel"));
    if (!source->channel.isEmpty())
        args.values.insert(QStringLiteral("channel"), source->channel);
    // A model known from another source must be the device's too.
    if (*model)
        args.values.insert(QStringLiteral("model"), (*model)->id);
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok())
        co_return std::nullopt;
    *model = device.model;
    // openDevice may have picked the channel itself, so the one really opened is stored for the
    // output.
    source->channel = device.channel;
    ChannelReader reader(*device.model, device.port);
    const ChannelReadResult result = co_await reader.changeChannel(device.channel);
    if (!result.ok()) {
        // The reader's message is a translation key, which is why runDiff sets the locale before
        // any device is read.
        deviceFailed(args.command, Translations::text(result.messageKey), device.port);
        co_return std::nullopt;
    }
    co_return ChannelConfig::fromRead(*device.model, device.channel, reader.keyTexts(), reader.params(), reader.layout());
}

// Sends everything to the normal output. Without JSON, equal configurations print nothing and only
// the exit status tells; with JSON, an object with "equal" true and an empty list is still
// printed.
void printDifferences(const ModelDescription &model, const QList<Source> &sources,
                      const QList<ChannelDifference> &differences, bool json)
{
    if (!json) {
        for (const ChannelDifference &difference : differences)
            printOut(printable(difference.line()));
        return;
    }
    QJsonArray list;
    for (const ChannelDifference &difference : differences) {
        QJsonObject item;
        const bool slot = difference.kind == ChannelDifference::Kind::Slot;
        item.insert(QStringLiteral("kind"), slot ? QStringLiteral("slot") : QStringLiteral("parameter"));
        item.insert(QStringLiteral("key"), difference.key);
        item.insert(QStringLiteral("name"), difference.name);
        item.insert(QStringLiteral("current"), difference.current);
        item.insert(QStringLiteral("new"), difference.next);
        // The raw values are optional. A missing one leaves its key out of the item, so a reader
        // of the JSON must not count on it being there.
        if (difference.currentValue)
            item.insert(QStringLiteral("currentValue"), *difference.currentValue);
        if (difference.nextValue)
            item.insert(QStringLiteral("newValue"), *difference.nextValue);
        list.append(item);
    }
    QJsonObject root;
    root.insert(QStringLiteral("model"), model.id);
    // The first source on the command line is "current" and the second is "new", so swapping the
    // options swaps the sides of each difference.
    root.insert(QStringLiteral("current"), sources.at(0).json());
    root.insert(QStringLiteral("new"), sources.at(1).json());
    root.insert(QStringLiteral("equal"), differences.isEmpty());
    root.insert(QStringLiteral("differences"), list);
    printJson(root);
}

// Loads both sources in three passes by kind, then compares them. Results are stored by the
// source's index, so the loading order does not change which side is which.
QCoro::Task<int> runDiff(CliArgs args)
{
    std::optional<QList<Source>> parsed = sourcesOf(args);
    if (!parsed)
        co_return ExitTrouble;
    QList<Source> sources = *parsed;
    Translations::instance().setLocale(LanguagePreference::localeOfIndex(LanguagePreference::storedIndex()));

    const ModelDescription *model = nullptr;
    if (args.isSet(QStringLiteral("model"))) {
        model = modelFromOption(args.command, args.value(QStringLiteral("model")));
        if (!model)
            co_return ExitTrouble;
    }
    // Catches a mistyped channel before a folder or port is opened. This is possible only with
    // --model; otherwise model is still null here and the channel is left to the loading step.
    for (const Source &source : sources) {
        if (model && !source.channel.isEmpty() && model->channelIndex(source.channel) < 0)
            co_return trouble(QStringLiteral("%1 has no channel \"%2\"").arg(model->id, printable(source.channel)));
    }

    // Folders first, then devices, then presets: each may need the model the others name.
    QList<std::optional<ChannelConfig>> configs(sources.size());
    const QString userFolder = co_await getCurrentFolder();
    for (int i = 0; i < sources.size(); ++i) {
        Source &source = sources[i];
        if (source.kind == QLatin1String("backup") || source.kind == QLatin1String("snapshot")) {
            QString folder = source.name;
            if (source.kind == QLatin1String("snapshot")) {
                folder = snapshotFolder(userFolder, source.name);
                if (folder.isEmpty())
                    co_return trouble(QStringLiteral("no snapshot \"%1\"").arg(printable(source.name)));
            }
            // With two folders and no --model, the first one sets the model and the second is
            // inspected against it.
            configs[i] = fromFolder(args, source, folder, model);
            if (!configs[i])
                co_return ExitTrouble;
        }
    }
    for (int i = 0; i < sources.size(); ++i) {
        if (sources.at(i).kind != QLatin1String("port"))
            continue;
        // With two ports, the first device fixes the model and the second is opened with that
        // model's id as its --model.
        configs[i] = co_await fromDevice(args, &sources[i], &model);
        if (!configs[i])
            co_return ExitTrouble;
    }
    for (int i = 0; i < sources.size(); ++i) {
        if (sources.at(i).kind != QLatin1String("preset"))
            continue;
        // Reached with a null model only when both sources are presets, since a folder or a device
        // has either set it by now or ended the command.
        if (!model)
            co_return trouble(QStringLiteral("two presets need --model"));
        const std::optional<QString> text = co_await readPresetText(args.command, sources.at(i).name, model->id);
        if (!text)
            co_return ExitTrouble;
        const PresetFile preset = PresetFile::parse(*text);
        // The check comes before fromPreset, so a preset made for another model is refused and not
        // compared key by key.
        if (!preset.isFor(model->id))
            co_return trouble(QStringLiteral("the preset \"%1\" is not for %2").arg(printable(sources.at(i).name), model->id));
        configs[i] = ChannelConfig::fromPreset(*model, preset);
    }

    // Both configurations are set here: sourcesOf admits just the four kinds, each is loaded by
    // one of the passes above, and a failed load has already returned.
    const QList<ChannelDifference> differences = channelDifferences(*configs.at(0), *configs.at(1));
    printDifferences(*model, sources, differences, args.isSet(QStringLiteral("json")));
    co_return differences.isEmpty() ? ExitEqual : ExitDifferent;
}

} // namespace

void registerDiffCommands(CommandTable &table)
{
    // A trailing "=" marks an option that takes a value. The first four names, without it, must
    // match the kinds listed in sourcesOf, or the option would be accepted and then not counted as
    // a source.
    table.append({QStringLiteral("diff"), Synopsis,
                  {QStringLiteral("port="), QStringLiteral("preset="), QStringLiteral("backup="), QStringLiteral("snapshot="),
                   QStringLiteral("model="), QStringLiteral("channel="), QStringLiteral("json")},
                  runDiff});
}

} // namespace qv::cli
