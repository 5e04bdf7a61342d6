// qvtool commands that run one exchange of the serial link each.
#include "CliCommand.h"

#include "link/LinkConsole.h"
#include "link/PortList.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"

#include <cstdio>
#include <optional>

namespace qv::cli {

namespace {

struct LinkArgs
{
    QString port;
    QString text;
    bool verbose = false;
    int waitMs = 5;
};

// Parses "--port P [--verbose] [--wait MS] [TEXT]"; a message and nothing on wrong usage.
std::optional<LinkArgs> parseLinkArgs(const QString &command, const QStringList &args, bool wantsText, bool wantsWait)
{
    LinkArgs parsed;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--verbose")) {
            parsed.verbose = true;
        } else if (arg == QLatin1String("--port") || (wantsWait && arg == QLatin1String("--wait"))) {
            if (i + 1 >= args.size()) {
                printError(QStringLiteral("qvtool %1: %2 needs a value").arg(command, arg));
                return std::nullopt;
            }
            const QString value = args.at(++i);
            if (arg == QLatin1String("--port")) {
                parsed.port = value;
                continue;
            }
            bool ok = false;
            parsed.waitMs = value.toInt(&ok);
            if (!ok || parsed.waitMs < 0) {
                printError(QStringLiteral("qvtool %1: --wait takes milliseconds, not \"%2\"").arg(command, value));
                return std::nullopt;
            }
        } else if (arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
            printError(QStringLiteral("qvtool %1: unknown option \"%2\"").arg(command, arg));
            return std::nullopt;
        } else {
            positional << arg;
        }
    }
    if (parsed.port.isEmpty()) {
        printError(QStringLiteral("qvtool %1: --port NAME is required").arg(command));
        return std::nullopt;
    }
    if (positional.size() != (wantsText ? 1 : 0)) {
        printError(wantsText ? QStringLiteral("qvtool %1: give the command text as one argument (quote it)").arg(command)
                             : QStringLiteral("qvtool %1: takes no text").arg(command));
        return std::nullopt;
    }
    if (wantsText)
        parsed.text = positional.first();
    if (wantsText && parsed.text.isEmpty()) {
        printError(QStringLiteral("qvtool %1: the command text is empty").arg(command));
        return std::nullopt;
    }
    // The link's diagnostic lines would bury the one-line result; --verbose shows them on stderr.
    setLinkConsoleSink([verbose = parsed.verbose](const QString &line) {
        if (verbose)
            printError(line);
    });
    return parsed;
}

// The one-line reason for a failure: what the port refused, or `fallback`.
int deviceFailed(const QString &port, const QString &fallback)
{
    const LinkError error = lastPortError(port);
    printError(error.ok() ? fallback : describePortError(port, error));
    return ExitDeviceFailed;
}

QCoro::Task<int> runPorts(QStringList args)
{
    if (!args.isEmpty()) {
        printError(QStringLiteral("qvtool ports: takes no arguments"));
        co_return ExitUsage;
    }
    const QList<PortInfo> ports = listSerialPorts();
    if (ports.isEmpty())
        printError(QStringLiteral("qvtool ports: no serial ports found"));
    for (const PortInfo &port : ports) {
        const QString manufacturer = port.manufacturer.isEmpty() ? QStringLiteral("-") : port.manufacturer;
        const QString product = port.product.isEmpty() ? QStringLiteral("-") : port.product;
        printOut(QStringLiteral("%1\tmanufacturer: %2\tproduct: %3\t%4")
                     .arg(port.name, manufacturer, product,
                          port.candidate ? QStringLiteral("candidate") : QStringLiteral("other")));
    }
    co_return ExitOk;
}

QCoro::Task<int> runSend(QStringList args)
{
    const std::optional<LinkArgs> parsed = parseLinkArgs(QStringLiteral("send"), args, true, false);
    if (!parsed)
        co_return ExitUsage;
    if (!co_await SerialWrite(parsed->port, parsed->text))
        co_return deviceFailed(parsed->port, QStringLiteral("could not write to %1").arg(parsed->port));
    co_return ExitOk;
}

QCoro::Task<int> runWrite(QStringList args)
{
    const std::optional<LinkArgs> parsed = parseLinkArgs(QStringLiteral("write"), args, true, true);
    if (!parsed)
        co_return ExitUsage;
    if (!co_await SerialWriteCheck(0, parsed->port, parsed->text, parsed->waitMs))
        co_return deviceFailed(parsed->port, QStringLiteral("could not write to %1 in five attempts").arg(parsed->port));
    co_return ExitOk;
}

QCoro::Task<int> runAsk(QStringList args)
{
    const std::optional<LinkArgs> parsed = parseLinkArgs(QStringLiteral("ask"), args, true, false);
    if (!parsed)
        co_return ExitUsage;
    const int answer = co_await paramUpdate(PortHandle{parsed->port}, parsed->text);
    if (answer == NoAnswer)
        co_return deviceFailed(parsed->port, QStringLiteral("no answer from %1 to \"%2\"").arg(parsed->port, parsed->text));
    printOut(QString::number(answer));
    co_return ExitOk;
}

QCoro::Task<int> runAskText(QStringList args)
{
    const std::optional<LinkArgs> parsed = parseLinkArgs(QStringLiteral("ask-text"), args, false, false);
    if (!parsed)
        co_return ExitUsage;
    const QString answer = co_await paramUpdateStr(PortHandle{parsed->port});
    if (answer.isEmpty())
        co_return deviceFailed(parsed->port, QStringLiteral("no answer from %1 to \"ready;\"").arg(parsed->port));
    printOut(answer);
    co_return ExitOk;
}

QCoro::Task<int> runDump(QStringList args)
{
    const std::optional<LinkArgs> parsed = parseLinkArgs(QStringLiteral("dump"), args, true, false);
    if (!parsed)
        co_return ExitUsage;
    bool anything = false;
    auto print = [&anything](const QString &chunk) {
        // Chunks are cut by timing: printed as they come, joined they are the device's text.
        const QByteArray bytes = chunk.toLatin1();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        anything = anything || !chunk.isEmpty();
    };
    co_await deviceDataFetch(PortHandle{parsed->port}, parsed->text, print);
    if (!anything)
        co_return deviceFailed(parsed->port, QStringLiteral("nothing arrived from %1 after \"%2\"").arg(parsed->port, parsed->text));
    co_return ExitOk;
}

} // namespace

void registerLinkCommands(CommandTable &table)
{
    table << CliCommand{QStringLiteral("ports"), QStringLiteral("ports"), runPorts}
          << CliCommand{QStringLiteral("send"), QStringLiteral("send --port P TEXT"), runSend}
          << CliCommand{QStringLiteral("write"), QStringLiteral("write --port P [--wait MS] TEXT"), runWrite}
          << CliCommand{QStringLiteral("ask"), QStringLiteral("ask --port P TEXT"), runAsk}
          << CliCommand{QStringLiteral("ask-text"), QStringLiteral("ask-text --port P"), runAskText}
          << CliCommand{QStringLiteral("dump"), QStringLiteral("dump --port P TEXT"), runDump};
}

} // namespace qv::cli
