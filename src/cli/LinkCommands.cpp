// qvtool commands that run one exchange of the serial link each.
#include "CliCommand.h"
#include "CliJson.h"

#include "link/PortList.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <optional>

namespace qv::cli {

namespace {

// The port and the command text of a link command; nothing (after a message) on wrong usage.
struct LinkArgs
{
    // Not empty in a value that linkArgs returns, so the commands use it without another check.
    QString port;
    // Stays empty for a command that takes no text; for one that does, linkArgs refuses an empty
    // text.
    QString text;
};

// Checks the port first, then the number of words, then the text itself, and prints the reason at
// the first thing wrong. The callers therefore only return ExitUsage when they get no value.
std::optional<LinkArgs> linkArgs(const CliArgs &args, bool wantsText)
{
    LinkArgs parsed{args.value(QStringLiteral("port")), QString()};
    if (parsed.port.isEmpty()) {
        printError(QStringLiteral("qvtool %1: --port NAME is required").arg(args.command));
        return std::nullopt;
    }
    // An unquoted text with a space arrives as two words and is refused, not joined, so only a
    // text given as one argument goes out to the device.
    if (args.positional.size() != (wantsText ? 1 : 0)) {
        printError(wantsText ? QStringLiteral("qvtool %1: give the command text as one argument (quote it)").arg(args.command)
                             : QStringLiteral("qvtool %1: takes no text").arg(args.command));
        return std::nullopt;
    }
    if (wantsText)
        parsed.text = args.positional.first();
    // A quoted empty argument still counts as one word, so it passes the count above and has to be
    // caught here.
    if (wantsText && parsed.text.isEmpty()) {
        printError(QStringLiteral("qvtool %1: the command text is empty").arg(args.command));
        return std::nullopt;
    }
    return parsed;
}

// The one-line reason for a failure: what the port refused, or `fallback`.
int linkFailed(const QString &port, const QString &fallback)
{
    // With no error recorded for the port, the exchange itself went wrong, for example by silence,
    // and the caller's fallback says so. The exit code is returned so that a caller can report and
    // end in one statement.
    const LinkError error = lastPortError(port);
    printError(error.ok() ? fallback : describePortError(port, error));
    return ExitDeviceFailed;
}

QCoro::Task<int> runPorts(CliArgs args)
{
    if (!args.positional.isEmpty()) {
        printError(QStringLiteral("qvtool ports: takes no arguments"));
        co_return ExitUsage;
    }
    const QList<PortInfo> ports = listSerialPorts();
    if (args.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const PortInfo &port : ports) {
            QJsonObject entry;
            entry.insert(QStringLiteral("name"), port.name);
            entry.insert(QStringLiteral("manufacturer"), port.manufacturer);
            entry.insert(QStringLiteral("product"), port.product);
            entry.insert(QStringLiteral("candidate"), port.candidate);
            list.append(entry);
        }
        QJsonObject report;
        report.insert(QStringLiteral("ports"), list);
        printJson(report);
        co_return ExitOk;
    }
    // No ports is a valid answer: the note goes through printError and the exit code stays ExitOk.
    // With --json the list is simply empty.
    if (ports.isEmpty())
        printError(QStringLiteral("qvtool ports: no serial ports found"));
    for (const PortInfo &port : ports) {
        // A dash stands in for a missing name, so that the column is not left blank.
        const QString manufacturer = port.manufacturer.isEmpty() ? QStringLiteral("-") : port.manufacturer;
        const QString product = port.product.isEmpty() ? QStringLiteral("-") : port.product;
        // One arg() call with four texts fills the places in a single pass, so a "%2" inside a
        // manufacturer's name is not taken for a place to fill.
        printOut(QStringLiteral("%1\tmanufacturer: %2\tproduct: %3\t%4")
                     .arg(port.name, manufacturer, product,
                          port.candidate ? QStringLiteral("candidate") : QStringLiteral("other")));
    }
    co_return ExitOk;
}

// Success is shown by the exit code alone; no line is printed for it.
QCoro::Task<int> runSend(CliArgs args)
{
    const std::optional<LinkArgs> parsed = linkArgs(args, true);
    if (!parsed)
        co_return ExitUsage;
    if (!co_await SerialWrite(parsed->port, parsed->text))
        co_return linkFailed(parsed->port, QStringLiteral("could not write to %1").arg(parsed->port));
    co_return ExitOk;
}

QCoro::Task<int> runWrite(CliArgs args)
{
    const std::optional<LinkArgs> parsed = linkArgs(args, true);
    if (!parsed)
        co_return ExitUsage;
    // The pause in milliseconds that SerialWriteCheck gets when --wait is not given.
    int wait = 5;
    if (args.isSet(QStringLiteral("wait"))) {
        bool ok = false;
        wait = args.value(QStringLiteral("wait")).toInt(&ok);
        // Zero is allowed; negative numbers and text such as "5ms" are refused.
        if (!ok || wait < 0) {
            printError(QStringLiteral("qvtool write: --wait takes milliseconds, not \"%1\"").arg(printable(args.value(QStringLiteral("wait")))));
            co_return ExitUsage;
        }
    }
    if (!co_await SerialWriteCheck(0, parsed->port, parsed->text, wait))
        co_return linkFailed(parsed->port, QStringLiteral("could not write to %1 in five attempts").arg(parsed->port));
    co_return ExitOk;
}

QCoro::Task<int> runAsk(CliArgs args)
{
    const std::optional<LinkArgs> parsed = linkArgs(args, true);
    if (!parsed)
        co_return ExitUsage;
    const PortHandle port{parsed->port};
    const int answer = co_await paramUpdate(port, parsed->text);
    // NoAnswer is the one value that means silence; whatever other number comes back is printed as
    // the device's answer.
    if (answer == NoAnswer)
        co_return linkFailed(parsed->port, QStringLiteral("no answer from %1 to \"%2\"").arg(parsed->port, parsed->text));
    printOut(QString::number(answer));
    co_return ExitOk;
}

// Takes no text of its own, which is why linkArgs is called with false and refuses extra words.
QCoro::Task<int> runAskText(CliArgs args)
{
    const std::optional<LinkArgs> parsed = linkArgs(args, false);
    if (!parsed)
        co_return ExitUsage;
    const PortHandle port{parsed->port};
    const QString answer = co_await paramUpdateStr(port);
    // An empty string counts as no answer, so an empty line is not printed as if it were one.
    if (answer.isEmpty())
        co_return linkFailed(parsed->port, QStringLiteral("no answer from %1 to \"ready;\"").arg(parsed->port));
    printOut(answer);
    co_return ExitOk;
}

QCoro::Task<int> runDump(CliArgs args)
{
    const std::optional<LinkArgs> parsed = linkArgs(args, true);
    if (!parsed)
        co_return ExitUsage;
    bool anything = false;
    // Captures the flag by reference. That holds because the fetch is awaited to its end while the
    // flag still lives in this coroutine.
    auto print = [&anything](const QString &chunk) {
        // Chunks are cut by timing: printed as they come, joined they are the device's text.
        const QByteArray bytes = chunk.toLatin1();
        // Written by length, not as a C string, so a zero byte in the data does not cut the chunk
        // short.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        // Flushed after a chunk, so that a program reading from a pipe sees the data as it arrives
        // and not when the buffer fills up.
        std::fflush(stdout);
        // Once true it stays true: a later empty chunk does not undo it.
        anything = anything || !chunk.isEmpty();
    };
    const PortHandle port{parsed->port};
    co_await deviceDataFetch(port, parsed->text, print);
    // What arrived before the device went away is not the whole answer.
    if (lastPortError(parsed->port).isFinal())
        co_return linkFailed(parsed->port, QString());
    // Reached only when no final port error was found. Silence then counts as a failure, though an
    // earlier error on the port is still named before this fallback.
    if (!anything)
        co_return linkFailed(parsed->port, QStringLiteral("nothing arrived from %1 after \"%2\"").arg(parsed->port, parsed->text));
    co_return ExitOk;
}

} // namespace

void registerLinkCommands(CommandTable &table)
{
    // The option list shared by the commands that need nothing but a port; write adds its own
    // "wait=" to a copy.
    const QStringList port{QStringLiteral("port=")};
    table << CliCommand{QStringLiteral("ports"), QStringLiteral("ports [--json]"), {QStringLiteral("json")}, runPorts}
          << CliCommand{QStringLiteral("send"), QStringLiteral("send --port P TEXT"), port, runSend}
          << CliCommand{QStringLiteral("write"), QStringLiteral("write --port P [--wait MS] TEXT"), port + QStringList{QStringLiteral("wait=")}, runWrite}
          << CliCommand{QStringLiteral("ask"), QStringLiteral("ask --port P TEXT"), port, runAsk}
          << CliCommand{QStringLiteral("ask-text"), QStringLiteral("ask-text --port P"), port, runAskText}
          << CliCommand{QStringLiteral("dump"), QStringLiteral("dump --port P TEXT"), port, runDump};
}

} // namespace qv::cli
