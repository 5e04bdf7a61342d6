/*
 * Plays a serial port from memory. The installed factory hands out transports that share one port
 * record, taking their scripted errors and chunks from it and logging opens, writes and closes in
 * it. Progress through an exchange is kept per transport, so a newly made one replays the chunks
 * from the first. Reads yield nothing until a write has been accepted.
 */
#include "FakeTransport.h"

#include "link/TransportFactory.h"

#include <QThread>

#include <algorithm>

namespace qv::test {

FakeTransport::FakeTransport(QString name, std::shared_ptr<FakePort> port)
    : m_name(std::move(name))
    , m_port(std::move(port))
{
}

FakeTransport::~FakeTransport()
{
    close();
}

std::shared_ptr<FakePort> FakeTransport::install()
{
    auto port = std::make_shared<FakePort>();
    port->clock.start();
    // The lambda holds its own reference, so the port record outlives the caller's pointer while
    // the factory is installed.
    setTransportFactory([port](const QString &name, LinkError *) -> std::unique_ptr<Transport> {
        return std::make_unique<FakeTransport>(name, port);
    });
    return port;
}

void FakeTransport::uninstall()
{
    setTransportFactory({});
}

LinkError FakeTransport::open(OpenMode mode)
{
    QMutexLocker lock(&m_port->mutex);
    // Refused opens are counted too, but leave openNow alone.
    ++m_port->openCount;
    m_port->openModes << mode;
    if (!m_port->openError.ok())
        return m_port->openError;
    if (m_port->openNow > 0)
        m_port->overlapped = true;
    ++m_port->openNow;
    m_open = true;
    m_writeIndex = -1;
    return {};
}

bool FakeTransport::isOpen() const
{
    return m_open;
}

void FakeTransport::close()
{
    QMutexLocker lock(&m_port->mutex);
    // The destructor closes again, so this check keeps one open from being counted as closed
    // twice.
    if (m_open) {
        m_open = false;
        --m_port->openNow;
        ++m_port->closeCount;
    }
}

LinkError FakeTransport::configure(const PortSettings &settings)
{
    QMutexLocker lock(&m_port->mutex);
    m_port->settings << settings;
    return m_port->configureError;
}

LinkError FakeTransport::setDtr(bool)
{
    return m_port->dtrError;
}

LinkError FakeTransport::discardInput()
{
    QMutexLocker lock(&m_port->mutex);
    ++m_port->discardCount;
    return {};
}

LinkError FakeTransport::write(const char *data, qsizetype size, qsizetype &written)
{
    QMutexLocker lock(&m_port->mutex);
    written = 0;
    // This counts recorded exchanges, not calls: with goneAfterWrites 1, the first accepted piece
    // makes the size 1 and the next write call fails, even within the same exchange.
    if (m_port->goneAfterWrites >= 0 && m_port->writes.size() >= m_port->goneAfterWrites) {
        m_port->openError = LinkError::make(LinkError::Kind::NoSuchPort, QStringLiteral("open: No such file or directory"));
        m_port->writeError = LinkError::make(LinkError::Kind::DeviceGone, QStringLiteral("write: Input/output error"));
    }
    if (!m_port->writeError.ok())
        return m_port->writeError;
    qsizetype take = size;
    if (m_port->takesAtMost >= 0)
        take = std::min(take, m_port->takesAtMost);
    // With room 10 and 8 taken, a 5-byte write takes 2; the next takes 0 and still returns
    // success, with written 0.
    if (m_port->room >= 0)
        take = std::min(take, m_port->room - m_port->taken);
    if (take <= 0)
        return {};
    // The pieces of one exchange's write are recorded as one.
    if (m_writeIndex < 0) {
        m_writeIndex = int(m_port->writes.size());
        m_port->writes << QByteArray();
        m_port->writeTimesMs << m_port->clock.elapsed();
    }
    m_port->writes[m_writeIndex].append(data, take);
    m_port->taken += take;
    written = take;
    m_written = true;
    return {};
}

LinkError FakeTransport::waitForInput(int ms)
{
    QThread::msleep(ulong(ms));
    return {};
}

LinkError FakeTransport::readWaiting(QByteArray &out)
{
    QMutexLocker lock(&m_port->mutex);
    if (!m_written)
        return {};
    if (m_nextChunk < m_port->replyChunks.size()) {
        out += m_port->replyChunks.at(m_nextChunk++);
        return {};
    }
    // Reported once per transport; later reads come back empty and without error.
    if (!m_port->readError.ok() && !m_reportedError) {
        m_reportedError = true;
        return m_port->readError;
    }
    return {};
}

} // namespace qv::test
