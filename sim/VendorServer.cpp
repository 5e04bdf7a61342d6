/*
 * Answers HTTP requests from a table of paths held in memory, with switches that make the replies
 * late, wrong or cut short. A new connection is wired to onReadyRead(), which gathers bytes until
 * the request head is complete, notes the target and calls reply(), at once or after the delay.
 * What belongs to one connection is kept as properties on its socket, while the table and the
 * switches are shared and are read when a reply is built. The owner calls start() before baseUrl()
 * names a usable port.
 */
#include "VendorServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace qv::sim {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // A status without a phrase of its own still gets a complete status line.
    default: return "Status";
    }
}

} // namespace

VendorServer::VendorServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &VendorServer::onNewConnection);
}

VendorServer::~VendorServer() = default;

bool VendorServer::start(quint16 port)
{
    // With 0 the port of an earlier start is kept, so starting again after refuseConnections()
    // asks for the same one and baseUrl() holds.
    if (port != 0)
        m_port = port;
    if (!m_server->listen(QHostAddress::LocalHost, m_port))
        return false;
    // When 0 was asked for, only the listening socket knows which port the system picked.
    m_port = m_server->serverPort();
    return true;
}

QString VendorServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void VendorServer::exportBaseUrl() const
{
    // Only processes started after this call inherit the value, and start() must have come first
    // for the port to be right.
    qputenv("QV_VENDOR_BASE_URL", baseUrl().toUtf8());
}

void VendorServer::setFile(const QString &path, const QByteArray &body, int status)
{
    m_files.insert(path, Entry{body, status});
}

void VendorServer::removeFile(const QString &path)
{
    m_files.remove(path);
}

QByteArray VendorServer::modelUpdateFile(int version)
{
    return "LatestVer" + QByteArray::number(version) + "\r\nnotes of the release\r\n";
}

QByteArray VendorServer::firmwareImage(const QString &fileName)
{
    // The HEX line ends in its checksum: 16 for the length plus 16 times 255 is 4096, whose low
    // byte is 0, hence "00". Changing a data byte means changing the checksum too.
    if (!fileName.endsWith(QLatin1String(".hex")))
        return QByteArray(1024, '\xff');
    // One data record of 16 bytes at address 0, then the end-of-file record.
    return ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n:00000001FF\r\n";
}

void VendorServer::setModelLatestVersion(const QString &modelId, int version)
{
    setFile(QStringLiteral("/product/") + modelId + QStringLiteral("/update.dat"), modelUpdateFile(version));
}

void VendorServer::refuseConnections()
{
    // m_port is left alone, and sockets already accepted stay open.
    m_server->close();
}

void VendorServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void VendorServer::onReadyRead(QTcpSocket *socket)
{
    // One answer per connection; bytes that come after the request head are ignored.
    if (socket->property("answered").toBool())
        return;
    // A request may arrive in pieces, so the earlier ones are kept on the socket until the blank
    // line that ends the head.
    QByteArray buffered = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffered);
    if (!buffered.contains("\r\n\r\n"))
        return;
    // Set before the delay starts, or bytes arriving meanwhile would bring a second reply.
    socket->setProperty("answered", true);
    // "GET /a?b HTTP/1.1" gives the target "/a?b"; the method is not looked at.
    const QList<QByteArray> requestLine = buffered.left(buffered.indexOf("\r\n")).split(' ');
    const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    m_requests << target;

    // The client may hang up during the delay and the socket be deleted; the pointer is then null
    // and no reply is tried.
    QPointer<QTcpSocket> guarded(socket);
    if (m_delayMs > 0) {
        QTimer::singleShot(m_delayMs, this, [this, guarded, target] {
            if (guarded)
                reply(guarded, target);
        });
    } else {
        reply(socket, target);
    }
}

void VendorServer::reply(QTcpSocket *socket, const QString &target)
{
    // The query is dropped for the lookup only; requests() still shows it.
    const QString path = QUrl(target).path();
    Entry entry{"not found", 404};
    if (m_files.contains(path))
        entry = m_files.value(path);
    // Comes after the lookup, so it replaces found files and the 404 alike.
    if (m_statusOverride != 0)
        entry = Entry{"<html><body>error</body></html>", m_statusOverride};

    QByteArray body = entry.body;
    qsizetype announced = body.size();
    if (m_truncate) {
        // A body of 400 bytes is announced as 1400 and sent as 200, so the client sees the
        // connection end early.
        announced = body.size() + 1000;
        body = body.left(body.size() / 2);
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(entry.status) + ' ' + reasonPhrase(entry.status) + "\r\n"
                      + "Content-Type: application/octet-stream\r\n"
                      + "Content-Length: " + QByteArray::number(announced) + "\r\n"
                      + "Connection: close\r\n\r\n";
    socket->write(head + body);
    socket->flush();
    // Closes once the written bytes are out; the disconnected signal then deletes the socket.
    socket->disconnectFromHost();
}

} // namespace qv::sim
