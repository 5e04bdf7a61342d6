/*
 * Checks whether a port opens, holding its queue turn meanwhile.
 */
#include "link/PortProbe.h"

#include "link/Exchange.h"
#include "link/PortQueue.h"

namespace qv {

QCoro::Task<LinkError> tryOpenPort(QString portName)
{
    // Declared before the exchange and so destroyed after it: the port is closed before the turn
    // passes on.
    const PortQueue::Turn turn = co_await PortQueue::take(portName);
    Exchange exchange(portName);
    if (exchange.openOnly(OpenMode::ReadWrite) == Exchange::Opened::Yes)
        co_return LinkError::none();
    co_return exchange.error();
}

} // namespace qv
