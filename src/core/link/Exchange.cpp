#include "link/Exchange.h"

#include "link/LinkConsole.h"
#include "link/PortLock.h"
#include "link/PortStatus.h"
#include "link/TransportFactory.h"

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

bool Exchange::openAndWrite(OpenMode mode, const QByteArray &bytes, const QString &errorPrefix)
{
    if (!openReporting(mode, errorPrefix))
        return false;
    if (const LinkError error = write(bytes); !error.ok()) {
        linkConsoleLine(errorPrefix + error.message);
        return false;
    }
    return true;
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

LinkError Exchange::write(const QByteArray &bytes)
{
    if (!isOpen())
        return LinkError::make(LinkError::Kind::Failed, QStringLiteral("port %1 is not open").arg(m_portName));
    LinkError error = m_transport->write(bytes);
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
