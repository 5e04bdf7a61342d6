// qvtool record: the record editor's raw write, over the same workflow as its screen.
#include "CliCommand.h"

#include "device/RecordWrite.h"
#include "CliDevice.h"
#include "link/PortList.h"


namespace qv::cli {

namespace {

const QString Synopsis = QStringLiteral("record --port P [--verbose] [--] A B");

// A and B are decimal digits (RecordWrite::isRecordField); anything else is refused unsent.
QCoro::Task<int> runRecord(CliArgs args)
{
    const QString port = args.value(QStringLiteral("port"));
    // A missing and an empty --port look the same here. One field or three are refused as well,
    // before the write is started.
    if (port.isEmpty() || args.positional.size() != 2) {
        printError(QStringLiteral("usage: qvtool ") + Synopsis);
        co_return ExitUsage;
    }
    const RecordWrite::Outcome outcome = co_await RecordWrite::write(port, args.positional.at(0), args.positional.at(1));
    // Each case returns except NotAllowed, which leaves the switch because its message needs the
    // port list built below. A new outcome without its own case would also end up there and be
    // reported as a wrong port.
    switch (outcome) {
    case RecordWrite::Outcome::Done:
        printOut(RecordWrite::message(outcome));
        co_return ExitOk;
    case RecordWrite::Outcome::WriteFailed:
        co_return deviceFailed(args.command, RecordWrite::message(outcome), port);
    case RecordWrite::Outcome::NotDigits:
        printError(QStringLiteral("qvtool record: ") + RecordWrite::message(outcome));
        co_return ExitUsage;
    case RecordWrite::Outcome::NotAllowed:
        break;
    }
    // The ports are listed only for the message, after the refusal, so they show what is connected
    // at that moment. An empty result reads "none" instead of leaving the brackets blank.
    const QStringList allowed = RecordWrite::allowedPorts(listSerialPorts());
    printError(QStringLiteral("qvtool record: %1 is not a device port; nothing was sent (device ports: %2)")
                   .arg(printable(port), allowed.isEmpty() ? QStringLiteral("none") : allowed.join(QStringLiteral(", "))));
    co_return ExitUsage;
}

} // namespace

void registerRecordCommands(CommandTable &table)
{
    table.append({QStringLiteral("record"), Synopsis, {QStringLiteral("port=")}, runRecord});
}

} // namespace qv::cli
