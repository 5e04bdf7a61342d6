// qvtool record: the record editor's raw write, over the same workflow as its screen.
#include "CliCommand.h"

#include "device/RecordWrite.h"
#include "link/LinkConsole.h"
#include "link/PortList.h"

#include <optional>

namespace qv::cli {

namespace {

const QString Synopsis = QStringLiteral("record --port P [--verbose] [--] A B");

struct RecordArgs
{
    QString port;
    QString recordA;
    QString recordB;
    bool verbose = false;
};

// A and B may be empty ("") and, after "--", may begin with "-".
std::optional<RecordArgs> parseRecordArgs(const QStringList &args)
{
    RecordArgs parsed;
    QStringList positional;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--verbose")) {
            parsed.verbose = true;
        } else if (arg == QLatin1String("--port")) {
            if (i + 1 >= args.size()) {
                printError(QStringLiteral("qvtool record: --port needs a value"));
                return std::nullopt;
            }
            parsed.port = args.at(++i);
        } else {
            printError(QStringLiteral("qvtool record: unknown option \"%1\"").arg(arg));
            return std::nullopt;
        }
    }
    if (parsed.port.isEmpty() || positional.size() != 2) {
        printError(QStringLiteral("usage: qvtool ") + Synopsis);
        return std::nullopt;
    }
    parsed.recordA = positional.at(0);
    parsed.recordB = positional.at(1);
    return parsed;
}

QCoro::Task<int> runRecord(QStringList args)
{
    const std::optional<RecordArgs> parsed = parseRecordArgs(args);
    if (!parsed)
        co_return ExitUsage;
    setLinkConsoleSink([verbose = parsed->verbose](const QString &line) {
        if (verbose)
            printError(line);
    });

    const RecordWrite::Outcome outcome = co_await RecordWrite::write(parsed->port, parsed->recordA, parsed->recordB);
    switch (outcome) {
    case RecordWrite::Outcome::Done:
        printOut(RecordWrite::message(outcome));
        co_return ExitOk;
    case RecordWrite::Outcome::WriteFailed:
        printError(QStringLiteral("qvtool record: ") + RecordWrite::message(outcome));
        co_return ExitDeviceFailed;
    case RecordWrite::Outcome::NotAllowed:
        break;
    }
    const QStringList allowed = RecordWrite::allowedPorts(listSerialPorts());
    printError(QStringLiteral("qvtool record: %1 is not a device port; nothing was sent (device ports: %2)")
                   .arg(parsed->port, allowed.isEmpty() ? QStringLiteral("none") : allowed.join(QStringLiteral(", "))));
    co_return ExitUsage;
}

} // namespace

void registerRecordCommands(CommandTable &table)
{
    table.append({QStringLiteral("record"), Synopsis, runRecord});
}

} // namespace qv::cli
