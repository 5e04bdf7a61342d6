// qvtool macro write / show: a macro file into a device slot, or what such a write would send,
// over the same core code as the macro editor.
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliJson.h"

#include "catalog/ModelCatalog.h"
#include "i18n/Translations.h"
#include "keys/KeyCatalog.h"
#include "link/SerialOps.h"
#include "macro/MacroCommand.h"
#include "macro/MacroFile.h"
#include "macro/MacroWrite.h"
#include "platform/Delay.h"
#include "platform/UserFiles.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace qv::cli {

namespace {

// Reads a macro file and either prints the texts a write would send (show) or sends them to a
// device slot (write). Both commands take the same path first: readOptions, then the model, then
// readMacro and checkSlot, each printing its own reason when it stops the run. Show takes the
// layout from the command line and needs no device. Write asks the device for its layout, because
// the texts are built for one model and layout, and asks for confirmation before it overwrites a
// slot that has a saved file.
const QString WriteSynopsis =
    QStringLiteral("macro write --port P [--model ID] --slot N [--release-wait MS] [--yes] [--verbose] FILE");
const QString ShowSynopsis = QStringLiteral("macro show [--model ID] [--layout N] [--slot N] [--release-wait MS] [--json] FILE");
constexpr int KeyboardAttempts = 10;
constexpr int KeyboardPauseMs = 100;
constexpr int DefaultReleaseWait = 10;

// The options both commands share, read and checked.
struct MacroOptions
{
    QString file;
    // This default only serves show; write insists that --slot is given.
    int slot = 1;
    // Milliseconds. It reaches the macro through the start value in readMacro.
    int releaseWait = DefaultReleaseWait;
    // Used by show only; write takes the layout the device reports.
    int layout = 0;
};

// Newlines in translated messages become spaces, so that one report stays one line.
QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Only prints. The exit code is left to the caller, because the same form of line serves wrong
// usage and an unknown keyboard layout reported by the device.
void refuse(const CliArgs &args, const QString &line)
{
    printError(QStringLiteral("qvtool %1: %2").arg(args.command, line));
}

// Keeps a real 0 apart from text that is no number: "0" gives 0, while "12ms" and an empty text
// give nothing.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Checks what can be judged without a model. Whether the slot exists is left to checkSlot, since
// that depends on the model.
std::optional<MacroOptions> readOptions(const CliArgs &args, const QString &synopsis)
{
    if (args.positional.size() != 1) {
        printError(QStringLiteral("usage: qvtool ") + synopsis);
        return std::nullopt;
    }
    MacroOptions options;
    options.file = args.positional.first();
    // A missing option reads as "1", while one given with a bad value still fails the check below.
    const std::optional<int> slot = wholeNumber(args.isSet(QStringLiteral("slot")) ? args.value(QStringLiteral("slot"))
                                                                                    : QStringLiteral("1"));
    if (!slot) {
        refuse(args, QStringLiteral("--slot takes a whole number"));
        return std::nullopt;
    }
    options.slot = *slot;
    if (args.isSet(QStringLiteral("release-wait"))) {
        const std::optional<int> wait = wholeNumber(args.value(QStringLiteral("release-wait")));
        if (!wait) {
            refuse(args, QStringLiteral("--release-wait takes a whole number of milliseconds"));
            return std::nullopt;
        }
        options.releaseWait = *wait;
    }
    if (args.isSet(QStringLiteral("layout"))) {
        const std::optional<int> layout = wholeNumber(args.value(QStringLiteral("layout")));
        // The empty case is tested first, so the value is only read when there is one.
        if (!layout || !KeyCatalog::isValidLayout(*layout)) {
            refuse(args, QStringLiteral("--layout takes 0 (qwerty), 1 (qwerty-jis), 2 (azerty) or 3 (qwertz)"));
            return std::nullopt;
        }
        options.layout = *layout;
    }
    return options;
}

// The whole file, or nothing (with the reason printed).
std::optional<QString> fileText(const CliArgs &args, const QString &path)
{
    // Turns the exception into an empty result with a printed reason, so that the callers have a
    // single way to see a failure. Exceptions of other types pass through.
    try {
        return readFileText(path);
    } catch (const FileReadError &error) {
        refuse(args, QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

// The macro of the file for `modelId`, or nothing (with the reason printed).
std::optional<Macro> readMacro(const CliArgs &args, const MacroOptions &options, const QString &modelId)
{
    const std::optional<QString> text = fileText(args, options.file);
    if (!text)
        return std::nullopt;
    // The file's fields, as the message below lists them, have no release wait, so it is set in
    // the macro that the parser starts from.
    Macro start;
    start.writeKeyWait = options.releaseWait;
    const MacroFile::ReadResult read = MacroFile::parse(*text, modelId, start);
    // A readable file for another model is told apart from one that is no macro file, because the
    // user has to do something different about each.
    if (read.status == MacroFile::ReadStatus::WrongDevice) {
        refuse(args, options.file + QStringLiteral(": ") + oneLine(Translations::text(QStringLiteral("macro.errDevice"))));
        return std::nullopt;
    }
    if (read.status == MacroFile::ReadStatus::Unreadable) {
        refuse(args, options.file + QStringLiteral(": not a macro file (model id, iteration, mode, \"0\", commands)"));
        return std::nullopt;
    }
    return read.macro;
}

// Whether the model has that slot; prints why not.
bool checkSlot(const CliArgs &args, const MacroTarget &target, int slot, const QString &modelName)
{
    // Tested before the range, whose message would otherwise offer "slots 1 to 0".
    if (target.macroCount() == 0) {
        refuse(args, modelName + QStringLiteral(" has no macro slots"));
        return false;
    }
    if (!MacroWrite::isSlot(target, slot)) {
        refuse(args, QStringLiteral("slot %1 is not one of %2's slots 1 to %3").arg(slot).arg(modelName).arg(target.macroCount()));
        return false;
    }
    return true;
}

// A plain function, so the exchange's arguments are built outside the awaiting loop's frame
// (g++ 12 has been seen to copy them from a wrong address on the second round).
QCoro::Task<int> askKeyboardOnce(const QString &portName)
{
    return paramUpdate(PortHandle{portName}, QStringLiteral("keyboard"));
}

// Asks "keyboard" until the device answers, as a channel read does; nothing when it stays silent.
QCoro::Task<std::optional<int>> askKeyboard(QString portName)
{
    // A silent device costs ten rounds, which is 1000 ms of pauses on top of the time the
    // exchanges themselves take.
    for (int attempt = 0; attempt < KeyboardAttempts; ++attempt) {
        const int answer = co_await askKeyboardOnce(portName);
        // The pause comes before the answer is looked at, so it also separates a successful answer
        // from the next exchange on the port.
        co_await waitMs(KeyboardPauseMs);
        if (answer != NoAnswer)
            co_return answer;
    }
    co_return std::nullopt;
}

// Relies on the order of the list: two start texts, three for a command, one at the end. Two
// commands make 2 + 6 + 1 = 9 texts. Call it only when MacroWrite::refusal had no objection, as
// runShow does, since the positions are read without a check.
void printTexts(const Macro &macro, const MacroTarget &target, int slot)
{
    const QList<MacroWrite::Text> texts = MacroWrite::texts(macro, target, slot);
    printOut(QStringLiteral("mode, iteration:"));
    printOut(QStringLiteral("  ") + texts.at(0).text);
    printOut(QStringLiteral("  ") + texts.at(1).text);
    // Commands are counted from 1 for the reader but from 0 in the list: the second one has i = 1
    // and owns the texts 5, 6 and 7.
    for (int i = 0; i < macro.commands.size(); ++i) {
        printOut(QStringLiteral("%1. %2").arg(i + 1).arg(macro.commands.at(i)));
        for (int k = 0; k < 3; ++k)
            printOut(QStringLiteral("  ") + texts.at(2 + 3 * i + k).text);
    }
    printOut(QStringLiteral("end:"));
    printOut(QStringLiteral("  ") + texts.last().text);
}

// What printTexts shows, for --json: the texts sent to the device, step by step.
void printTextsJson(const Macro &macro, const MacroTarget &target, const ModelDescription &model, const MacroOptions &options)
{
    const QList<MacroWrite::Text> texts = MacroWrite::texts(macro, target, options.slot);
    QJsonObject report;
    report.insert(QStringLiteral("model"), model.id);
    report.insert(QStringLiteral("slot"), options.slot);
    report.insert(QStringLiteral("layout"), options.layout);
    report.insert(QStringLiteral("layoutName"), KeyCatalog::layoutName(options.layout));
    report.insert(QStringLiteral("iteration"), macro.iteration);
    report.insert(QStringLiteral("mode"), macro.macroMode);
    // The key is left out for a model without a release wait, so a reader is not shown a number
    // that has no effect there.
    if (target.hasReleaseWait())
        report.insert(QStringLiteral("releaseWait"), macro.writeKeyWait);
    report.insert(QStringLiteral("start"), QJsonArray{texts.at(0).text, texts.at(1).text});
    QJsonArray steps;
    for (int i = 0; i < macro.commands.size(); ++i) {
        QJsonObject step;
        step.insert(QStringLiteral("command"), QString(macro.commands.at(i)));
        // The same positions as in printTexts, written out: the first command takes the texts 2, 3
        // and 4.
        step.insert(QStringLiteral("texts"), QJsonArray{texts.at(2 + 3 * i).text, texts.at(3 + 3 * i).text, texts.at(4 + 3 * i).text});
        steps.append(step);
    }
    report.insert(QStringLiteral("steps"), steps);
    report.insert(QStringLiteral("end"), texts.last().text);
    printJson(report);
}

// Works from the file alone and opens no port. A macro that a write would refuse ends with
// ExitUsage here too, so a script can use it to test a file beforehand.
QCoro::Task<int> runShow(CliArgs args)
{
    const std::optional<MacroOptions> options = readOptions(args, ShowSynopsis);
    if (!options)
        co_return ExitUsage;
    // Without --model the file says which model it was made for.
    QString modelId = args.value(QStringLiteral("model"));
    if (modelId.isEmpty()) {
        const std::optional<QString> text = fileText(args, options->file);
        if (!text)
            co_return ExitUsage;
        // The first line holds the model id. Trimming also removes the carriage return of a
        // Windows line end, and lower case makes "ABC" and "abc" the same id.
        modelId = text->section(QLatin1Char('\n'), 0, 0).trimmed().toLower();
    }
    // An id from the file takes the same check as one from --model, so an unknown one ends here
    // with the command's usage code.
    const ModelDescription *model = modelFromOption(args.command, modelId);
    if (!model)
        co_return ExitUsage;
    // Dereferenced without a test, which relies on the model having been found just above and on
    // the layout having passed readOptions.
    const MacroTarget target = *MacroTarget::forModelLayout(model->id, options->layout);
    const std::optional<Macro> macro = readMacro(args, *options, model->id);
    // The macro is tested first, so that the slot is not complained about when the file could not
    // be read.
    if (!macro || !checkSlot(args, target, options->slot, model->name))
        co_return ExitUsage;

    const bool json = args.isSet(QStringLiteral("json"));
    if (json) {
        // Asked before anything is printed, so standard output gets either the whole report or
        // nothing.
        if (const std::optional<QString> why = MacroWrite::refusal(*macro, target)) {
            refuse(args, QStringLiteral("a write would be refused: ") + oneLine(*why));
            co_return ExitUsage;
        }
        printTextsJson(*macro, target, *model, *options);
        co_return ExitOk;
    }
    printOut(QStringLiteral("%1 macro, slot %2, layout %3 (%4)")
                 .arg(model->name)
                 .arg(options->slot)
                 .arg(options->layout)
                 .arg(KeyCatalog::layoutName(options->layout)));
    // Iteration 0 is shown as endless, and a mode that is missing from the table gets "?" for its
    // name.
    QString fields = QStringLiteral("iteration %1%2, mode %3 (%4)")
                         .arg(macro->iteration)
                         .arg(macro->iteration == 0 ? QStringLiteral(" (endless)") : QString())
                         .arg(macro->macroMode)
                         .arg(MacroCommand::iterationMode().value(macro->macroMode, QStringLiteral("?")));
    if (target.hasReleaseWait())
        fields += QStringLiteral(", release wait %1 ms").arg(macro->writeKeyWait);
    printOut(fields);
    // The commands are still listed for a refused macro, so the user can look for the one that
    // caused it. Their texts are not, because printTexts counts on a macro that can be written.
    if (const std::optional<QString> why = MacroWrite::refusal(*macro, target)) {
        for (int i = 0; i < macro->commands.size(); ++i)
            printOut(QStringLiteral("%1. %2").arg(i + 1).arg(macro->commands.at(i)));
        refuse(args, QStringLiteral("a write would be refused: ") + oneLine(*why));
        co_return ExitUsage;
    }
    printTexts(*macro, target, options->slot);
    co_return ExitOk;
}

// Goes from the cheapest check to the one step that changes the device: options, port and model,
// file and slot, confirmation, keyboard layout, write. A stop before the last step leaves the slot
// as it was.
QCoro::Task<int> runWrite(CliArgs args)
{
    const std::optional<MacroOptions> options = readOptions(args, WriteSynopsis);
    if (!options)
        co_return ExitUsage;
    // readOptions would quietly fill in slot 1. That does no harm when showing, but here it would
    // choose a slot to overwrite without being told.
    if (!args.isSet(QStringLiteral("slot"))) {
        refuse(args, QStringLiteral("--slot N is required"));
        co_return ExitUsage;
    }
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok())
        co_return device.exitCode;
    const ModelDescription &model = *device.model;

    // The file and the slot are checked before the device is asked anything more.
    const std::optional<Macro> macro = readMacro(args, *options, model.id);
    if (!macro || !checkSlot(args, *MacroTarget::forModelLayout(model.id, 0), options->slot, model.name))
        co_return ExitUsage;

    // A slot that already holds a macro is written over only when confirmed, before anything is sent.
    const MacroStore store(MacroStore::folderFor(currentFolderPath(), model.id));
    // A saved file for the slot is what counts as holding a macro; the device is not asked.
    // Without such a file the second half is skipped and no question appears, and --yes is passed
    // along as the answer given beforehand.
    if (store.hasSlotFile(options->slot)
        && !confirmOnTerminal(Translations::text(QStringLiteral("macro.confirmOverwrite"), qint64(options->slot)).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                              args.isSet(QStringLiteral("yes")))) {
        refuse(args, QStringLiteral("not confirmed, nothing written"));
        co_return ExitUsage;
    }

    // Silence after the repeated attempts ends the run, because without a layout the texts cannot
    // be built.
    const std::optional<int> keyboard = co_await askKeyboard(device.port);
    if (!keyboard)
        co_return deviceFailed(args.command, QStringLiteral("no keyboard layout"), device.port);
    // A value without a matching layout is refused, not replaced by a default, because the macro
    // would be written for the wrong keyboard.
    const std::optional<int> layout = layoutForKeyboardValue(*keyboard);
    if (!layout) {
        refuse(args, QStringLiteral("the device reports keyboard layout %1, which no table knows").arg(*keyboard));
        co_return ExitDeviceFailed;
    }
    // Built anew with the device's real layout; the one used for the slot check had layout 0.
    const MacroTarget target = *MacroTarget::forModelLayout(model.id, *layout);
    const MacroWrite::Result result = co_await MacroWrite::write(device.port, *macro, target, options->slot, store);
    // There is no default label, so a compiler can point out an outcome that has no case.
    switch (result.outcome) {
    case MacroWrite::Outcome::Written:
        printOut(oneLine(result.message)
                 + QStringLiteral(" (slot %1, file %2)").arg(options->slot).arg(store.pathOf(MacroStore::slotFileName(options->slot))));
        co_return ExitOk;
    case MacroWrite::Outcome::Refused:
        // Ends as a usage error and not a device failure, since the macro was turned down before
        // the link was used for it.
        refuse(args, oneLine(result.message) + QStringLiteral(" Nothing was sent."));
        co_return ExitUsage;
    case MacroWrite::Outcome::WriteFailed:
        co_return deviceFailed(args.command, oneLine(result.message), device.port);
    case MacroWrite::Outcome::OtherDevice:
        co_return otherDevice(args.command, device.port, result.answeredModel, model.id);
    case MacroWrite::Outcome::FileFailed:
        // The device has the macro; the file cause alone, no link cause.
        printError(QStringLiteral("qvtool %1: %2 (slot %3, file %4)")
                       .arg(args.command, oneLine(result.message))
                       .arg(options->slot)
                       .arg(store.pathOf(MacroStore::slotFileName(options->slot))));
        // Still a failure although the device was written: without the file, a later run cannot
        // tell from the folder what the slot holds.
        co_return ExitDeviceFailed;
    }
    // Not reached by the outcomes handled above; it gives the coroutine a result on the path after
    // the switch.
    co_return ExitDeviceFailed;
}

} // namespace

void registerMacroCommands(CommandTable &table)
{
    // There is no "layout=" here, because a write follows the layout of the device. The "yes" has
    // no "=", so it takes no value.
    const QStringList writeOptions{QStringLiteral("port="), QStringLiteral("model="), QStringLiteral("slot="),
                                   QStringLiteral("release-wait="), QStringLiteral("yes")};
    const QStringList showOptions{QStringLiteral("model="), QStringLiteral("layout="), QStringLiteral("slot="),
                                  QStringLiteral("release-wait="), QStringLiteral("json")};
    // Both names hold two words, so "write" and "show" belong to the command name, and the file is
    // the only positional argument left.
    table.append({QStringLiteral("macro write"), WriteSynopsis, writeOptions, runWrite});
    table.append({QStringLiteral("macro show"), ShowSynopsis, showOptions, runShow});
}

} // namespace qv::cli
