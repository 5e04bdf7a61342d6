/*
 * Restarts a board into its boot loader and works out which serial port that boot loader took.
 * findBootPort compares port lists from before and after the touch, so the first list has to be
 * read before the touch. The list and the touch go through seams, and empty ones are filled with
 * the real functions.
 */
#include "firmware/BootPortSearch.h"

#include "link/Exchange.h"
#include "link/PortList.h"
#include "link/PortQueue.h"
#include "platform/Delay.h"

namespace qv {

namespace {

constexpr int TouchBaudRate = 1200;

// The last entry of `after` that `before` does not hold; "" when none.
QString lastNewPort(const QStringList &before, const QStringList &after)
{
    QString found;
    for (const QString &name : after) {
        if (!before.contains(name))
            found = name;
    }
    return found;
}

} // namespace

bool isBootPortName(const QString &name)
{
    return name.startsWith(QLatin1String("/dev/ttyACM")) || name.startsWith(QLatin1String("/dev/ttyUSB"))
           || name.startsWith(QLatin1String("/dev/cu."));
}

QStringList listBootPortCandidates()
{
    QStringList names;
    for (const PortInfo &port : listSerialPorts()) {
        if (isBootPortName(port.name))
            names << port.name;
    }
    return names;
}

QCoro::Task<LinkError> touchAt1200(QString portName)
{
    // A local of the coroutine, so the turn is held until the touch returns, on the error paths
    // too.
    const PortQueue::Turn turn = co_await PortQueue::take(portName);
    Exchange exchange(portName);
    if (exchange.openOnly(OpenMode::ReadWrite) != Exchange::Opened::Yes)
        co_return exchange.error();
    PortSettings settings;
    settings.baudRate = TouchBaudRate;
    settings.dtr = false;
    if (LinkError error = exchange.transport()->configure(settings); !error.ok())
        co_return error;
    // A port that cannot switch DTR still passes: NotSupported is ignored, any other error ends
    // the touch.
    const LinkError dtr = exchange.transport()->setDtr(false);
    if (!dtr.ok() && dtr.kind != LinkError::Kind::NotSupported)
        co_return dtr;
    exchange.close();
    co_return LinkError::none();
}

QCoro::Task<BootPortSearch> findBootPort(QString portName, QString earlierPort, BootPortSeams seams)
{
    if (!seams.listPorts)
        seams.listPorts = listBootPortCandidates;
    if (!seams.touch)
        seams.touch = touchAt1200;

    BootPortSearch result;
    const QStringList before = seams.listPorts();
    // A failed touch is only recorded; the search goes on, and an earlier port can still be used.
    result.touchError = co_await seams.touch(portName);

    QString found;
    // Each round waits before it looks; 10000 ms at 250 ms a round gives at most 40 looks. Time
    // spent listing is not counted.
    for (int waited = 0; found.isEmpty() && waited < BootPortSearchMs; waited += BootPortPollMs) {
        co_await waitMs(BootPortPollMs);
        found = lastNewPort(before, seams.listPorts());
    }
    if (!found.isEmpty()) {
        // A boot loader's port can take a moment to be usable, and a second one may still come.
        co_await waitMs(BootPortSettleMs);
        const QString settled = lastNewPort(before, seams.listPorts());
        result.found = BootPortSearch::Found::New;
        // The new port may be missing from the second list; then the one seen first is kept.
        result.port = settled.isEmpty() ? found : settled;
        co_return result;
    }
    if (!earlierPort.isEmpty()) {
        result.found = BootPortSearch::Found::Earlier;
        result.port = earlierPort;
    }
    co_return result;
}

} // namespace qv
