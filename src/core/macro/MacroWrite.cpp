/*
 * Turns a macro into short address-and-value texts and sends them to the device over the serial
 * port one by one. write first runs isSlot and refusal, then confirms the device, and only then
 * builds the texts, so a macro that breaks a rule never gets as far as the port. commandFields and
 * texts depend on that order, as they convert without checking again. The slot's file is saved
 * last, once the whole sequence has gone out.
 */
#include "macro/MacroWrite.h"

#include "device/DeviceCheck.h"
#include "i18n/Translations.h"
#include "link/SerialOps.h"
#include "macro/MacroCommand.h"
#include "macro/MacroFile.h"

namespace qv::MacroWrite {

namespace {

constexpr int MaxByte = 255;
constexpr int MaxPlainWait = 254;  // sent as it is, with the unit field "001"
constexpr int MaxWait = 65279;     // w / 255 must still fit a byte
// The cells at base and base + 1 hold mode and iteration; the one at base + 2 is skipped and keeps
// its content.
constexpr int FirstCommandOffset = 3;
constexpr int CellsPerCommand = 3;
constexpr int DeviceFunctionBase = 256;

const QString Terminator = QStringLiteral(";");

QString tr(const char *key)
{
    return Translations::text(QString::fromLatin1(key));
}

QString tr(const char *key, const QString &param)
{
    return Translations::text(QString::fromLatin1(key), param);
}

// Blanks around the number are accepted; an empty text or a fraction such as "12.5" gives nothing.
std::optional<int> waitValue(const QString &value)
{
    bool ok = false;
    const int wait = value.trimmed().toInt(&ok);
    return ok ? std::optional<int>(wait) : std::nullopt;
}

// Why one command cannot be written, or nothing.
std::optional<QString> commandRefusal(const QString &command, const MacroTarget &target)
{
    const MacroCommand::Parts parts = MacroCommand::split(command);
    if (MacroCommand::isKeyKind(parts.kind)) {
        // A label the current layout lacks must stop here, because commandFields would turn it
        // into code 0 and send that.
        if (!target.codeOf(parts.value))
            return tr("macro.errLabel", command);
        return std::nullopt;
    }
    if (MacroCommand::isWaitKind(parts.kind)) {
        const std::optional<int> wait = waitValue(parts.value);
        if (!wait || *wait < 1)
            return tr("macro.errCommandInvalid", command);
        // 65280 / 255 would be 256, one too many for a byte. Together with the step rule below,
        // the longest wait that passes is 65025, sent as 255 steps.
        if (*wait > MaxWait)
            return tr("macro.errWaitTooLong", command);
        // Above 254 ms the device counts in steps of 255 ms: another value would be cut down
        // without a word (300 and 509 both became 255).
        if (*wait > MaxPlainWait && *wait % MaxByte != 0)
            return tr("macro.errWaitStep", command);
        return std::nullopt;
    }
    if (MacroCommand::isMacroKind(parts.kind)) {
        const QString number = parts.value.startsWith(MacroCommand::MacroLabelPrefix)
                                   ? parts.value.mid(MacroCommand::MacroLabelPrefix.size())
                                   : QString();
        // A value without the prefix goes on as an empty number, and a result of 0 means refusal.
        if (MacroCommand::macroNumber(number, target.macroCount()) == 0)
            return tr("macro.errCommandInvalid", command);
        return std::nullopt;
    }
    return tr("macro.errCommandInvalid", command);
}

// Value byte and extra field of a command that passed commandRefusal.
QPair<QString, QString> commandFields(const QString &command, const Macro &macro, const MacroTarget &target)
{
    const MacroCommand::Parts parts = MacroCommand::split(command);
    if (MacroCommand::isKeyKind(parts.kind)) {
        const int code = target.codeOf(parts.value).value_or(0);
        // With functionFlag set, code 260 goes out as value 4 with extra "1", and code 4 as value
        // 4 with extra "0"; the extra field alone tells them apart.
        const int value = code < DeviceFunctionBase ? code : code - DeviceFunctionBase;
        QString extra;
        if (target.functionFlag)
            extra = code >= DeviceFunctionBase ? QStringLiteral("1") : QStringLiteral("0");
        else if (parts.kind == QLatin1String("Write Key"))
            extra = QString::number(macro.writeKeyWait);
        else
            extra = QStringLiteral("000");
        return {QString::number(value), extra};
    }
    if (MacroCommand::isWaitKind(parts.kind)) {
        const int wait = waitValue(parts.value).value_or(0);
        if (wait <= MaxPlainWait)
            return {QString::number(wait), QStringLiteral("001")};
        // A wait of 510 becomes value 2 with unit "255", while 254 still goes out as 254 with unit
        // "001". The division leaves no remainder because commandRefusal let only multiples of 255
        // through.
        return {QString::number(wait / MaxByte), QStringLiteral("255")};
    }
    // Whatever is neither key nor wait is taken for a macro here. Labels count from 1 and the
    // device from 0, so number 3 is sent as 2.
    const int number = parts.value.mid(MacroCommand::MacroLabelPrefix.size()).toInt();
    return {QString::number(number - 1), QStringLiteral("000")};
}

QString cell(int at, const QString &value)
{
    return address(at) + value + Terminator;
}

// A plain function, so the by-value arguments of the exchange are built outside the awaiting
// coroutine's frame (a g++ 12 fault with the same co_await repeated in a loop).
QCoro::Task<bool> send(const QString &portName, const Text &text)
{
    if (text.checked)
        return SerialWriteCheck(0, portName, text.text);
    return SerialWrite(portName, text.text);
}

} // namespace

QString address(int x)
{
    // 7 becomes "007"; the width is a minimum, so 1204 stays "1204".
    return QStringLiteral("%1").arg(x, 3, 10, QLatin1Char('0'));
}

std::optional<QString> refusal(const Macro &macro, const MacroTarget &target)
{
    if (macro.commands.isEmpty())
        return tr("macro.errCommand");
    if (macro.commands.size() > Macro::MaxCommands)
        return tr("macro.errCommandLess15");
    if (macro.iteration > MaxByte)
        return tr("macro.errIterationLess255");
    if (macro.iteration < 0)
        return tr("macro.errIterationMore0");
    // Without a release wait the field is never sent, so a value out of range does not block the
    // macro.
    if (target.hasReleaseWait()) {
        if (macro.writeKeyWait > MaxByte)
            return tr("macro.errWaitless255");
        if (macro.writeKeyWait < 0)
            return tr("macro.errWaitMore0");
    }
    for (const QString &command : macro.commands) {
        if (std::optional<QString> why = commandRefusal(command, target))
            return why;
    }
    return std::nullopt;
}

bool isSlot(const MacroTarget &target, int slot)
{
    return slot >= 1 && slot <= target.macroCount();
}

QList<Text> texts(const Macro &macro, const MacroTarget &target, int slot)
{
    // value() gives 0 for a slot the target lacks, and the texts would then address cells from 0
    // up; isSlot must hold before this is called.
    const int base = target.slotAddresses.value(slot - 1);
    QList<Text> out;
    out.append({cell(base, QString::number(macro.macroMode)), true});
    out.append({cell(base + 1, QString::number(macro.iteration)), true});
    for (int i = 0; i < macro.commands.size(); ++i) {
        const QString &command = macro.commands.at(i);
        // With base 50 the second command (i = 1) starts at 50 + 3 + 3 = 56 and fills cells 56 to
        // 58.
        const int start = base + FirstCommandOffset + CellsPerCommand * i;
        const auto [value, extra] = commandFields(command, macro, target);
        out.append({cell(start, QString::number(MacroCommand::kindCode(MacroCommand::split(command).kind))), false});
        out.append({cell(start + 1, value), false});
        out.append({cell(start + 2, extra), false});
    }
    // The end mark takes the kind cell of the command that would come next: base 50 with two
    // commands gives 59. Cells behind it keep what a longer macro left there.
    const int end = base + FirstCommandOffset + CellsPerCommand * int(macro.commands.size());
    out.append({cell(end, QStringLiteral("000")), false});
    return out;
}

// The parameters are values because the coroutine is suspended at each co_await, when a caller's
// references could already be gone.
QCoro::Task<Result> write(QString portName, Macro macro, MacroTarget target, int slot, MacroStore store,
                          Progress progress)
{
    if (!isSlot(target, slot))
        co_return Result{Outcome::Refused, QString(), QString()};
    if (const std::optional<QString> why = refusal(macro, target))
        co_return Result{Outcome::Refused, *why, QString()};

    // The slot is written into the device it was meant for, and by this program alone.
    const DeviceCheck check = co_await checkDevice(portName, target.modelId);
    switch (check.outcome) {
    case DeviceCheck::Outcome::Confirmed:
        break;
    case DeviceCheck::Outcome::OtherModel:
        co_return Result{Outcome::OtherDevice, tr("main2.deviceChanged"), check.answeredModel};
    case DeviceCheck::Outcome::PortBusy:
        // A busy port or a silent device also counts as WriteFailed, although no text has been
        // sent at this point.
        co_return Result{Outcome::WriteFailed, tr("main2.portBusy"), QString()};
    case DeviceCheck::Outcome::NoAnswer:
        co_return Result{Outcome::WriteFailed, tr("main2.writeError"), QString()};
    }

    const QList<Text> sequence = texts(macro, target, slot);
    const int total = int(sequence.size());
    for (int i = 0; i < total; ++i) {
        // Every text is checked: a slot with a hole in it would play something nobody wrote.
        const bool sent = co_await send(portName, sequence.at(i));
        // Texts already sent stay in the device, so the slot can be left partly new; the slot's
        // file still holds the earlier macro.
        if (!sent)
            co_return Result{Outcome::WriteFailed, tr("main2.writeError"), QString()};
        // An empty std::function throws when called, and `progress` is empty by default. One
        // command makes six texts, so the calls run from 1 of 6 to 6 of 6.
        if (progress)
            progress(i + 1, total);
    }
    // The folder keeps a copy of each slot as last written from this computer.
    const FileWrite saved = store.write(MacroStore::slotFileName(slot), MacroFile::format(target.modelId, macro));
    // The device already holds the new macro here, so the message says "written" first and then
    // why the copy failed.
    if (!saved)
        co_return Result{Outcome::FileFailed, tr("macro.written") + QLatin1Char('\n') + tr("macro.errSave") + QLatin1Char('\n') + saved.cause()};
    co_return Result{Outcome::Written, tr("macro.written")};
}

} // namespace qv::MacroWrite
