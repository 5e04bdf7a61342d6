#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace qv::sim {

// A small HTTP/1.1 server on 127.0.0.1 standing in for the maker's web server, used by the tests
// and by qv-vendor-sim. It runs on its owner's event loop, so a test that drives a child process
// against it must wait with QTRY_*/QSignalSpy, never with a blocking QProcess::waitForFinished().
class VendorServer : public QObject
{
    Q_OBJECT
public:
    explicit VendorServer(QObject *parent = nullptr);
    ~VendorServer() override;

    // Listens on 127.0.0.1, on `port` or (0) a free one.
    bool start(quint16 port = 0);
    // "http://127.0.0.1:<port>"; stays the same after refuseConnections().
    QString baseUrl() const;
    // Sets QV_VENDOR_BASE_URL for this process to baseUrl().
    void exportBaseUrl() const;

    // Serves `body` at `path` (without query) with `status`.
    void setFile(const QString &path, const QByteArray &body, int status = 200);
    void removeFile(const QString &path);
    // The model update file: first line "LatestVer" + N + "\r" as the vendor writes it.
    void setModelLatestVersion(const QString &modelId, int version);
    static QByteArray modelUpdateFile(int version);
    // A small Intel HEX image (".hex") or raw bytes (any other suffix) standing in for a firmware.
    static QByteArray firmwareImage(const QString &fileName);

    // Switches: every reply waits `ms` first; every reply carries `status` instead (0: off);
    // a reply announces more bytes than it sends and then hangs up.
    void setReplyDelayMs(int ms) { m_delayMs = ms; }
    void setStatusOverride(int status) { m_statusOverride = status; }
    void setTruncateBodies(bool truncate) { m_truncate = truncate; }
    // Stops listening: connections to baseUrl() are refused from now on.
    void refuseConnections();

    // Request targets seen so far, path with query as sent ("/product/qv-kiro/update.dat").
    QStringList requests() const { return m_requests; }

private:
    struct Entry
    {
        QByteArray body;
        int status = 200;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void reply(QTcpSocket *socket, const QString &target);

    QTcpServer *m_server;
    quint16 m_port = 0;
    QHash<QString, Entry> m_files;
    QStringList m_requests;
    int m_delayMs = 0;
    int m_statusOverride = 0;
    bool m_truncate = false;
};

} // namespace qv::sim
