// qvtool sheet: the printable sheet of a channel's assignments, from the device, a preset file
// or a backup folder.
#include "CliCommand.h"
#include "CliDevice.h"

#include "SheetExport.h"
#include "SheetReader.h"
#include "catalog/ModelCatalog.h"
#include "i18n/LanguagePreference.h"
#include "i18n/Translations.h"
#include "macro/MacroStore.h"
#include "platform/UserFiles.h"
#include "settings/BackupManifest.h"
#include "settings/PresetStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::cli {

namespace {

const QString Synopsis = QStringLiteral(
    "sheet (--port P | --preset NAME --model ID | --backup DIR) [--channel C | --all] "
    "[--format pdf|svg|png] [--paper a4|letter] [--language en|ja] OUT");

// Hands back the exit code so that a command can print and leave in one statement. sheetOptions
// ignores the result, having already stored the same code.
int usage(const QString &why)
{
    printError(QStringLiteral("qvtool sheet: ") + why);
    return ExitUsage;
}

// How the sheet is to be written, from the options; nothing (after the message) on wrong usage.
struct SheetOptions
{
    QString out;
    SheetFormat format = SheetFormat::Pdf;
    SheetPaper paper = SheetPaper::A4;
    AppLocale language = AppLocale::en;
};

// The code is set to ExitUsage up front, so each early return carries it without repeating it;
// ExitOk replaces it only once all options have passed.
std::optional<SheetOptions> sheetOptions(const CliArgs &args, int *exitCode)
{
    *exitCode = ExitUsage;
    SheetOptions options;
    // Counts the sources given: none makes 0, --port with --backup makes 2, and both are refused.
    // The rest of the command relies on exactly one being set.
    const int sources = int(args.isSet(QStringLiteral("port"))) + int(args.isSet(QStringLiteral("preset")))
                        + int(args.isSet(QStringLiteral("backup")));
    if (args.positional.size() != 1 || sources != 1) {
        usage(QStringLiteral("give one of --port, --preset or --backup, and one OUT file"));
        return std::nullopt;
    }
    // Checked for all sources alike, because chosenChannels would let --all win and silently drop
    // the named channel.
    if (args.isSet(QStringLiteral("all")) && args.isSet(QStringLiteral("channel"))) {
        usage(QStringLiteral("--channel and --all exclude each other"));
        return std::nullopt;
    }
    options.out = args.positional.first();
    // Without --format, the file's ending chooses, and a PDF otherwise.
    const QString formatName = args.isSet(QStringLiteral("format")) ? args.value(QStringLiteral("format"))
                                                                     : QFileInfo(options.out).suffix();
    // The same unknown word is treated differently by origin: after --format it is an error, while
    // as the ending of OUT it leaves the Pdf default standing. An OUT without an ending also stays
    // Pdf.
    const std::optional<SheetFormat> format = SheetExport::formatNamed(formatName);
    if (format)
        options.format = *format;
    else if (args.isSet(QStringLiteral("format"))) {
        usage(QStringLiteral("unknown format \"%1\" (pdf, svg, png)").arg(printable(formatName)));
        return std::nullopt;
    }
    // Lower case makes "A4" and "a4" equal. Left out or empty, the paper follows the system
    // locale.
    const QString paper = args.value(QStringLiteral("paper")).toLower();
    if (paper.isEmpty())
        options.paper = SheetPainter::paperFor(QLocale::system());
    else if (paper == QLatin1String("a4") || paper == QLatin1String("letter"))
        options.paper = paper == QLatin1String("letter") ? SheetPaper::Letter : SheetPaper::A4;
    else {
        usage(QStringLiteral("unknown paper \"%1\" (a4, letter)").arg(printable(paper)));
        return std::nullopt;
    }
    // Left out or empty, the stored language preference decides, not the system locale as for the
    // paper.
    const QString language = args.value(QStringLiteral("language")).toLower();
    if (language.isEmpty())
        options.language = LanguagePreference::localeOfIndex(LanguagePreference::storedIndex());
    else if (language == QLatin1String("en") || language == QLatin1String("ja"))
        options.language = language == QLatin1String("ja") ? AppLocale::ja : AppLocale::en;
    else {
        usage(QStringLiteral("unknown language \"%1\" (en, ja)").arg(printable(language)));
        return std::nullopt;
    }
    *exitCode = ExitOk;
    return options;
}

// The channels of the source the options name: --all, --channel, or the first one.
std::optional<QList<int>> chosenChannels(const CliArgs &args, const SheetSource &source)
{
    // Collects indices into source.channels, not channel names. With channels A, B and C,
    // "--channel B" gives [1], no option gives [0] and --all gives [0, 1, 2]. An unknown name
    // gives nothing, and so does a source without channels, even with --all.
    QList<int> chosen;
    const QString wanted = args.value(QStringLiteral("channel"));
    for (int i = 0; i < source.channels.size(); ++i) {
        if (args.isSet(QStringLiteral("all")) || source.channels.at(i).channel == wanted
            || (wanted.isEmpty() && i == 0))
            chosen.append(i);
    }
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// Each of the three branches ends in one SheetSource; from there on, choosing channels, adding
// macros and writing are the same for all. A new kind of source only has to fill that value, or
// leave it empty with a reason in why.
QCoro::Task<int> runSheet(CliArgs args)
{
    int exitCode = ExitOk;
    const std::optional<SheetOptions> options = sheetOptions(args, &exitCode);
    if (!options)
        co_return exitCode;
    // Translations is one shared instance, so the language has to be set before the source is
    // built and drawn. It also holds for any message looked up later in this run.
    Translations::instance().setLocale(options->language);

    std::optional<SheetSource> source;
    QString why;
    if (args.isSet(QStringLiteral("preset"))) {
        // This cannot move into sheetOptions as a general rule, since --all is valid for a device
        // and for a backup.
        if (args.isSet(QStringLiteral("all")))
            co_return usage(QStringLiteral("a preset holds one channel: use --channel, not --all"));
        if (!args.isSet(QStringLiteral("model")))
            co_return usage(QStringLiteral("--preset needs --model"));
        const ModelDescription *model = modelFromOption(args.command, args.value(QStringLiteral("model")));
        if (!model)
            co_return ExitUsage;
        const QString channel = args.value(QStringLiteral("channel"));
        // A wrong channel name is refused before the preset is read. An empty one passes through
        // to fromPreset unchanged.
        if (!channel.isEmpty() && model->channelIndex(channel) < 0)
            co_return usage(QStringLiteral("%1 has no channel \"%2\"").arg(model->id, printable(channel)));
        const std::optional<QString> text = co_await readPresetText(args.command, args.value(QStringLiteral("preset")), model->id);
        if (!text)
            co_return ExitUsage;
        source = SheetSource::fromPreset(*model, *text, channel, &why);
    } else if (args.isSet(QStringLiteral("backup"))) {
        const QString folder = args.value(QStringLiteral("backup"));
        const ModelDescription *model = backupModel(args, folder);
        if (!model) {
            // The folder is blamed only when no --model was given; with one, the command ends here
            // without a message of its own.
            if (!args.isSet(QStringLiteral("model")))
                printError(QStringLiteral("qvtool sheet: %1 is no backup folder").arg(printable(folder)));
            co_return ExitUsage;
        }
        source = SheetSource::fromBackup(*model, folder, &why);
    } else {
        const DeviceTarget device = co_await openDevice(args);
        if (!device.ok())
            co_return device.exitCode;
        // Without --all only the one channel is read, so the source holds just that channel and
        // the later choice has nothing else to pick from.
        const QStringList channels = args.isSet(QStringLiteral("all")) ? device.model->channels : QStringList{device.channel};
        // Awaited to its end before the reader starts, so the two exchanges on the port do not
        // overlap.
        const QString variant = co_await askVariant(device.port, device.model->id);
        SheetReader reader(*device.model, device.port);
        // Progress goes out through printError to keep it apart from the file names, which a
        // script may be collecting from printOut.
        QObject::connect(&reader, &SheetReader::progress, [](int done, int total) {
            printError(QStringLiteral("qvtool sheet: %1/%2 channels").arg(done).arg(total));
        });
        // A failed read leaves through deviceFailed right here, as nothing in this branch fills
        // why for the usage message below.
        source = co_await reader.read(channels, variant);
        if (!source)
            co_return deviceFailed(args.command,
                                   QStringLiteral("channel %1 could not be read").arg(reader.failedChannel()), device.port);
    }
    // Only a preset or a backup can arrive here empty.
    if (!source)
        co_return usage(why);
    const std::optional<QList<int>> channels = chosenChannels(args, *source);
    if (!channels)
        co_return usage(QStringLiteral("no channel \"%1\" here").arg(printable(args.value(QStringLiteral("channel")))));
    // The folder follows the model of the source, so this works alike for all three kinds. It has
    // to come before the write, which takes its content from the source.
    source->addMacrosFrom(MacroStore::folderFor(co_await getCurrentFolder(), source->model->id));

    QString error;
    if (!SheetExport::write(*source, *channels, options->format, options->paper, options->out, &error)) {
        printError(QStringLiteral("qvtool sheet: ") + error);
        co_return ExitDeviceFailed;
    }
    // The names are worked out anew from the same source, channels, format and OUT as the write
    // was given; if the two calls differed, the printed list would no longer match the files. It
    // is reached only after a write that reported success.
    for (const QString &file : SheetExport::fileNames(*source, *channels, options->format, options->out))
        printOut(file);
    co_return ExitOk;
}

} // namespace

void registerSheetCommands(CommandTable &table)
{
    // Each name must match what the code above asks for: those ending in "=" are read with
    // value(), while all is a bare flag.
    table.append({QStringLiteral("sheet"), Synopsis,
                  {QStringLiteral("port="), QStringLiteral("model="), QStringLiteral("channel="), QStringLiteral("all"),
                   QStringLiteral("format="), QStringLiteral("paper="), QStringLiteral("language="),
                   QStringLiteral("preset="), QStringLiteral("backup=")},
                  runSheet});
}

} // namespace qv::cli
