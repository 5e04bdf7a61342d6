// qvtool macro: write a macro file into a device slot, or show what such a write would send,
// over the same core code as the macro editor.
#include "CliCommand.h"
#include "CliDevice.h"

#include "catalog/ModelCatalog.h"
#include "i18n/Translations.h"
#include "keys/KeyCatalog.h"
#include "link/LinkConsole.h"
#include "link/SerialOps.h"
#include "macro/MacroCommand.h"
#include "macro/MacroFile.h"
#include "macro/MacroWrite.h"
#include "platform/Delay.h"
#include "platform/UserFiles.h"

#include <QCommandLineParser>

#include <optional>

namespace qv::cli {

namespace {

const QString Synopsis = QStringLiteral("macro write --port P [--model ID] --slot N [--release-wait MS] [--verbose] FILE\n"
                                        "  qvtool macro show [--model ID] [--layout N] [--slot N] [--release-wait MS] FILE");
constexpr int KeyboardAttempts = 10;
constexpr int KeyboardPauseMs = 100;
constexpr int DefaultReleaseWait = 10;

struct MacroArgs
{
    QString action;
    QString file;
    QString port;
    QString model;
    std::optional<int> layout;
    int slot = 0;
    int releaseWait = DefaultReleaseWait;
    bool verbose = false;
};

QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool refuse(const QString &line)
{
    printError(QStringLiteral("qvtool macro: ") + line);
    return false;
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<MacroArgs> parseMacroArgs(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("P"));
    const QCommandLineOption model(QStringLiteral("model"), QString(), QStringLiteral("ID"));
    const QCommandLineOption slot(QStringLiteral("slot"), QString(), QStringLiteral("N"));
    const QCommandLineOption layout(QStringLiteral("layout"), QString(), QStringLiteral("N"));
    const QCommandLineOption releaseWait(QStringLiteral("release-wait"), QString(), QStringLiteral("MS"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QList<QCommandLineOption> options{port, model, slot, layout, releaseWait, verbose};
    parser.addOptions(options);
    if (!parser.parse(QStringList{QStringLiteral("qvtool macro")} + args)) {
        refuse(parser.errorText());
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    const QStringList actions{QStringLiteral("write"), QStringLiteral("show")};
    if (positional.size() != 2 || !actions.contains(positional.first())) {
        printError(QStringLiteral("usage: qvtool ") + Synopsis);
        return std::nullopt;
    }
    MacroArgs parsed;
    parsed.action = positional.at(0);
    parsed.file = positional.at(1);
    parsed.port = parser.value(port);
    parsed.model = parser.value(model);
    parsed.verbose = parser.isSet(verbose);
    const bool writing = parsed.action == QLatin1String("write");
    if (writing && parsed.port.isEmpty()) {
        refuse(QStringLiteral("--port P is required"));
        return std::nullopt;
    }
    if (writing && !parser.isSet(slot)) {
        refuse(QStringLiteral("--slot N is required"));
        return std::nullopt;
    }
    if (!writing && parser.isSet(port)) {
        refuse(QStringLiteral("show does not use a device; --port is not taken"));
        return std::nullopt;
    }
    if (writing && parser.isSet(layout)) {
        refuse(QStringLiteral("write reads the layout from the device; --layout is not taken"));
        return std::nullopt;
    }
    const std::optional<int> slotNumber = wholeNumber(parser.isSet(slot) ? parser.value(slot) : QStringLiteral("1"));
    const std::optional<int> wait = wholeNumber(parser.isSet(releaseWait) ? parser.value(releaseWait)
                                                                           : QString::number(DefaultReleaseWait));
    if (!slotNumber) {
        refuse(QStringLiteral("--slot takes a whole number"));
        return std::nullopt;
    }
    if (!wait) {
        refuse(QStringLiteral("--release-wait takes a whole number of milliseconds"));
        return std::nullopt;
    }
    parsed.slot = *slotNumber;
    parsed.releaseWait = *wait;
    if (parser.isSet(layout)) {
        const std::optional<int> layoutNumber = wholeNumber(parser.value(layout));
        if (!layoutNumber || !KeyCatalog::isValidLayout(*layoutNumber)) {
            refuse(QStringLiteral("--layout takes 0 (qwerty), 1 (qwerty-jis), 2 (azerty) or 3 (qwertz)"));
            return std::nullopt;
        }
        parsed.layout = layoutNumber;
    }
    return parsed;
}

// The macro of FILE for `modelId`, or nothing (with the reason printed).
std::optional<Macro> readMacro(const MacroArgs &args, const QString &modelId)
{
    QString text;
    try {
        text = readFileText(args.file);
    } catch (const FileReadError &error) {
        refuse(QString::fromStdString(error.what()));
        return std::nullopt;
    }
    Macro start;
    start.writeKeyWait = args.releaseWait;
    const MacroFile::ReadResult read = MacroFile::parse(text, modelId, start);
    if (read.status == MacroFile::ReadStatus::WrongDevice) {
        refuse(args.file + QStringLiteral(": ") + oneLine(Translations::text(QStringLiteral("macro.errDevice"))));
        return std::nullopt;
    }
    if (read.status == MacroFile::ReadStatus::Unreadable) {
        refuse(args.file + QStringLiteral(": not a macro file (model id, iteration, mode, \"0\", commands)"));
        return std::nullopt;
    }
    return read.macro;
}

// The model's slots and the limits of the slot number; false with the reason printed.
bool checkSlot(const MacroTarget &target, int slot, const QString &modelName)
{
    if (target.macroCount() == 0)
        return refuse(modelName + QStringLiteral(" has no macro slots"));
    if (!MacroWrite::isSlot(target, slot))
        return refuse(QStringLiteral("slot %1 is not one of %2's slots 1 to %3").arg(slot).arg(modelName).arg(target.macroCount()));
    return true;
}

// Asks "keyboard" until the device answers, as a channel read does; nothing when it stays silent.
QCoro::Task<std::optional<int>> askKeyboard(QString portName)
{
    const PortHandle port{portName};
    for (int attempt = 0; attempt < KeyboardAttempts; ++attempt) {
        const int answer = co_await paramUpdate(port, QStringLiteral("keyboard"));
        co_await waitMs(KeyboardPauseMs);
        if (answer != NoAnswer)
            co_return answer;
    }
    co_return std::nullopt;
}

void printTexts(const Macro &macro, const MacroTarget &target, int slot)
{
    const QList<MacroWrite::Text> texts = MacroWrite::texts(macro, target, slot);
    printOut(QStringLiteral("mode, iteration:"));
    printOut(QStringLiteral("  ") + texts.at(0).text);
    printOut(QStringLiteral("  ") + texts.at(1).text);
    for (int i = 0; i < macro.commands.size(); ++i) {
        printOut(QStringLiteral("%1. %2").arg(i + 1).arg(macro.commands.at(i)));
        for (int k = 0; k < 3; ++k)
            printOut(QStringLiteral("  ") + texts.at(2 + 3 * i + k).text);
    }
    printOut(QStringLiteral("end:"));
    printOut(QStringLiteral("  ") + texts.last().text);
}

QCoro::Task<int> runShow(MacroArgs args)
{
    // Without --model the file says which model it was made for.
    QString modelId = args.model;
    if (modelId.isEmpty()) {
        QString text;
        try {
            text = readFileText(args.file);
        } catch (const FileReadError &error) {
            refuse(QString::fromStdString(error.what()));
            co_return ExitUsage;
        }
        modelId = text.section(QLatin1Char('\n'), 0, 0).trimmed().toLower();
    }
    const ModelDescription *model = modelFromOption(QStringLiteral("macro"), modelId);
    if (!model)
        co_return ExitUsage;
    const int layout = args.layout.value_or(0);
    const MacroTarget target = *MacroTarget::forModelLayout(model->id, layout);
    const std::optional<Macro> macro = readMacro(args, model->id);
    if (!macro || !checkSlot(target, args.slot, model->name))
        co_return ExitUsage;

    printOut(QStringLiteral("%1 macro, slot %2, layout %3 (%4)")
                 .arg(model->name).arg(args.slot).arg(layout).arg(KeyCatalog::layoutName(layout)));
    QString fields = QStringLiteral("iteration %1%2, mode %3 (%4)")
                         .arg(macro->iteration)
                         .arg(macro->iteration == 0 ? QStringLiteral(" (endless)") : QString())
                         .arg(macro->macroMode)
                         .arg(MacroCommand::iterationMode().value(macro->macroMode, QStringLiteral("?")));
    if (target.hasReleaseWait())
        fields += QStringLiteral(", release wait %1 ms").arg(macro->writeKeyWait);
    printOut(fields);
    if (const std::optional<QString> why = MacroWrite::refusal(*macro, target)) {
        for (int i = 0; i < macro->commands.size(); ++i)
            printOut(QStringLiteral("%1. %2").arg(i + 1).arg(macro->commands.at(i)));
        refuse(QStringLiteral("a write would be refused: ") + oneLine(*why));
        co_return ExitUsage;
    }
    printTexts(*macro, target, args.slot);
    co_return ExitOk;
}

QCoro::Task<int> runWrite(MacroArgs args)
{
    const ResolvedModel resolved = co_await resolveModel(QStringLiteral("macro"), args.port, args.model);
    if (resolved.silent)
        printError(QStringLiteral("qvtool macro: the device on %1 does not answer").arg(args.port));
    if (!resolved.model)
        co_return resolved.exitCode;
    const ModelDescription &model = *resolved.model;

    // The file and the slot are checked before the device is asked anything more.
    const std::optional<Macro> macro = readMacro(args, model.id);
    const std::optional<MacroTarget> anyLayout = MacroTarget::forModelLayout(model.id, 0);
    if (!macro || !checkSlot(*anyLayout, args.slot, model.name))
        co_return ExitUsage;

    const std::optional<int> keyboard = co_await askKeyboard(args.port);
    if (!keyboard) {
        printError(QStringLiteral("qvtool macro: the device on %1 does not tell its keyboard layout").arg(args.port));
        co_return ExitDeviceFailed;
    }
    const std::optional<int> layout = layoutForKeyboardValue(*keyboard);
    if (!layout) {
        printError(QStringLiteral("qvtool macro: the device reports keyboard layout %1, which no table knows").arg(*keyboard));
        co_return ExitDeviceFailed;
    }
    const MacroTarget target = *MacroTarget::forModelLayout(model.id, *layout);
    const MacroStore store(MacroStore::folderFor(currentFolderPath(), model.id));
    const MacroWrite::Result result = co_await MacroWrite::write(args.port, *macro, target, args.slot, store);
    switch (result.outcome) {
    case MacroWrite::Outcome::Written:
        printOut(oneLine(result.message) + QStringLiteral(" (slot %1, file %2)").arg(args.slot).arg(store.pathOf(MacroStore::slotFileName(args.slot))));
        co_return ExitOk;
    case MacroWrite::Outcome::Refused:
        refuse(oneLine(result.message) + QStringLiteral(" Nothing was sent."));
        co_return ExitUsage;
    case MacroWrite::Outcome::WriteFailed:
        refuse(oneLine(result.message));
        co_return ExitDeviceFailed;
    }
    co_return ExitDeviceFailed;
}

QCoro::Task<int> runMacro(QStringList args)
{
    const std::optional<MacroArgs> parsed = parseMacroArgs(args);
    if (!parsed)
        co_return ExitUsage;
    setLinkConsoleSink([verbose = parsed->verbose](const QString &line) {
        if (verbose)
            printError(line);
    });
    if (parsed->action == QLatin1String("show"))
        co_return co_await runShow(*parsed);
    co_return co_await runWrite(*parsed);
}

} // namespace

void registerMacroCommands(CommandTable &table)
{
    table.append({QStringLiteral("macro"), Synopsis, runMacro});
}

} // namespace qv::cli
