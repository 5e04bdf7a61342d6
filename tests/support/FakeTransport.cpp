#include "FakeTransport.h"

#include "link/TransportFactory.h"

#include <QThread>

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
    ++m_port->openCount;
    m_port->openModes << mode;
    if (!m_port->openError.ok())
        return m_port->openError;
    if (m_port->openNow > 0)
        m_port->overlapped = true;
    ++m_port->openNow;
    m_open = true;
    return {};
}

bool FakeTransport::isOpen() const
{
    return m_open;
}

void FakeTransport::close()
{
    QMutexLocker lock(&m_port->mutex);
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

LinkError FakeTransport::write(const QByteArray &bytes)
{
    QMutexLocker lock(&m_port->mutex);
    if (m_port->goneAfterWrites >= 0 && m_port->writes.size() >= m_port->goneAfterWrites) {
        m_port->openError = LinkError::make(LinkError::Kind::NoSuchPort, QStringLiteral("open: No such file or directory"));
        m_port->writeError = LinkError::make(LinkError::Kind::DeviceGone, QStringLiteral("write: Input/output error"));
    }
    if (!m_port->writeError.ok())
        return m_port->writeError;
    m_port->writes << bytes;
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
    if (!m_port->readError.ok() && !m_reportedError) {
        m_reportedError = true;
        return m_port->readError;
    }
    return {};
}

} // namespace qv::test
