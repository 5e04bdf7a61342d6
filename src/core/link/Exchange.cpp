#include "link/Exchange.h"

#include "link/LinkConsole.h"
#include "link/PortLock.h"
#include "link/PortStatus.h"
#include "link/TransportFactory.h"
#include "link/UnterminatedRequests.h"
#include "platform/Delay.h"
#include "platform/EventWait.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <algorithm>

#include <sys/ioctl.h>
#include <termios.h>

namespace qv {

Exchange::Exchange(QString portName)
    : m_portName(std::move(portName))
{
}

Exchange::~Exchange()
{
    close();
}

Exchange::Opened Exchange::openOnly(OpenMode mode)
{
    // The turn came without the port's lock: another program kept it past the wait.
    if (!PortLock::heldHere(m_portName)) {
        m_error = lastPortError(m_portName);
        if (m_error.kind != LinkError::Kind::PortBusy) {
            PortLock::recordBusy(m_portName);
            m_error = lastPortError(m_portName);
        }
        return Opened::No;
    }
    if (!m_transport) {
        // A name that leads nowhere (device unplugged) is a port that does not open: the caller
        // gets its failure result instead of an error it is not prepared for.
        m_transport = createTransport(m_portName, &m_error);
        if (!m_transport) {
            if (m_error.ok())
                m_error = LinkError::make(LinkError::Kind::NoSuchPort, QStringLiteral("no serial port named %1").arg(m_portName));
            recordPortError(m_portName, m_error);
            return Opened::No;
        }
    }
    m_transport->close();
    m_error = m_transport->open(mode);
    if (!m_error.ok() || !m_transport->isOpen()) {
        if (m_error.ok())
            m_error = LinkError::make(LinkError::Kind::NotOpen, QStringLiteral("could not open %1").arg(m_portName));
        recordPortError(m_portName, m_error);
        return Opened::No;
    }
    recordPortError(m_portName, LinkError::none());
    // No second opener while the exchange runs (programs that take no lock file; root is exempt).
    if (const int fd = m_transport->descriptor(); fd >= 0)
        ::ioctl(fd, TIOCEXCL);
    return Opened::Yes;
}

Exchange::Opened Exchange::open(OpenMode mode)
{
    const Opened opened = openOnly(mode);
    if (opened != Opened::Yes)
        return opened;
    m_error = configure();
    return m_error.ok() ? Opened::Yes : Opened::Error;
}

bool Exchange::openReporting(OpenMode mode, const QString &errorPrefix)
{
    const Opened opened = open(mode);
    if (opened == Opened::Error)
        linkConsoleLine(errorPrefix + m_error.message);
    return opened == Opened::Yes;
}

QCoro::Task<bool> Exchange::openAndWrite(OpenMode mode, QByteArray bytes, QString errorPrefix)
{
    if (!openReporting(mode, errorPrefix))
        co_return false;
    if (const LinkError error = co_await writeAll(std::move(bytes)); !error.ok()) {
        linkConsoleLine(errorPrefix + error.message);
        co_return false;
    }
    co_return true;
}

LinkError Exchange::configure()
{
    if (!isOpen())
        return LinkError::make(LinkError::Kind::Failed, QStringLiteral("port %1 is not open").arg(m_portName));
    LinkError error = m_transport->configure(PortSettings::forProduct(m_transport->usbProduct()));
    if (!error.ok())
        return error;
    error = m_transport->setDtr(true);
    // No modem lines here (a pseudo-terminal): nothing to raise, and not a failed exchange.
    if (!error.ok() && error.kind != LinkError::Kind::NotSupported)
        return error;
    // Bytes a device sent for an earlier exchange must never be read as this one's answer.
    return m_transport->discardInput();
}

QCoro::Task<LinkError> Exchange::writeAll(QByteArray bytes)
{
    if (!isOpen())
        co_return LinkError::make(LinkError::Kind::Failed, QStringLiteral("port %1 is not open").arg(m_portName));
    if (const int pauseMs = unterminatedPauseLeftMs(m_portName); pauseMs > 0) {
        // A real wait: a test's skipped pauses must not merge two requests either.
        co_await realWaitMs(pauseMs);
        if (!isOpen())
            co_return LinkError::make(LinkError::Kind::Failed, QStringLiteral("port %1 is not open").arg(m_portName));
        // Bytes that came meanwhile (the late end of an earlier reply) are no answer to this one.
        if (const LinkError error = m_transport->discardInput(); !error.ok())
            co_return error;
    }
    // Ten bits a byte on the line; a pseudo-terminal is quicker than any baud rate.
    const int baudRate = std::max(1, PortSettings::forProduct(m_transport->usbProduct()).baudRate);
    const qint64 lineMs = qint64(bytes.size()) * 10 * 1000 / baudRate;
    const QDeadlineTimer whole(2 * lineMs + WriteStallLimitMs, Qt::PreciseTimer);
    QDeadlineTimer stalled(WriteStallLimitMs, Qt::PreciseTimer);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        qsizetype written = 0;
        if (const LinkError error = m_transport->write(bytes.constData() + sent, bytes.size() - sent, written); !error.ok()) {
            noteRequestWritten(m_portName, bytes.left(sent));
            co_return writeFailure(error);
        }
        if (written > 0) {
            sent += written;
            stalled.setRemainingTime(WriteStallLimitMs, Qt::PreciseTimer);
            continue;
        }
        const qint64 leftMs = std::min(whole.remainingTime(), stalled.remainingTime());
        if (leftMs <= 0) {
            // A cut command ends at the device only by a pause too.
            noteRequestWritten(m_portName, bytes.left(sent));
            co_return LinkError::make(LinkError::Kind::Failed, QStringLiteral("%1 took only %2 of %3 bytes")
                                                                   .arg(m_portName).arg(sent).arg(bytes.size()));
        }
        co_await waitForRoom(int(leftMs));
        if (!isOpen())
            co_return LinkError::make(LinkError::Kind::Failed, QStringLiteral("port %1 is not open").arg(m_portName));
    }
    noteRequestWritten(m_portName, bytes);
    co_return LinkError::none();
}

QCoro::Task<void> Exchange::waitForRoom(int ms)
{
    const int fd = m_transport->descriptor();
    if (fd < 0) {
        // Nothing to watch (a test's scripted port): look again shortly.
        co_await realWaitMs(std::min(ms, 5));
        co_return;
    }
    EventWait wait(ms);
    QSocketNotifier room(fd, QSocketNotifier::Write);
    QObject::connect(&room, &QSocketNotifier::activated, &wait, &EventWait::wake);
    co_await wait.ended();
}

LinkError Exchange::writeFailure(LinkError error)
{
    // ENXIO, ENODEV: the device went away under the open port.
    if (error.kind == LinkError::Kind::NoSuchPort)
        error.kind = LinkError::Kind::DeviceGone;
    // A port that vanished while open is told to the caller, as a refused open is.
    if (error.isFinal())
        recordPortError(m_portName, error);
    return error;
}

void Exchange::close()
{
    if (!m_transport)
        return;
    // A terminal that someone else keeps open (a simulator's own end) would stay exclusive
    // after this close, and refuse this program's next exchange.
    if (const int fd = m_transport->descriptor(); fd >= 0 && m_transport->isOpen())
        ::ioctl(fd, TIOCNXCL);
    m_transport->close();
}

} // namespace qv
