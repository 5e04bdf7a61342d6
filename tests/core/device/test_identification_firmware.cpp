// Tables of the identification and the firmware download against the local vendor server.
#include "LocalVendorServer.h"
#include "RunTask.h"
#include "device/DeviceIdentification.h"
#include "device/FirmwareDownload.h"
#include "platform/UserFiles.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace qv;

namespace {

// Drives the download coroutine to its end and returns the stored path, with the default limits in
// force. The 20 s deadline belongs to the test run, not to the download.
QString runDownload(const QString &modelId, int latest)
{
    return qv::test::runTask(downloadLatestFirmware(modelId, latest), 20000);
}

// A file that cannot be opened reads as empty bytes, so comparing the result with `image` also
// fails when the file is missing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two Intel HEX records, one of data and the end record. The tests compare it byte for byte; the
// download does not parse it, since the row "exactly the cap" stores a body of plain 'x' bytes.
const QByteArray image = ":100000000C94C9000C94F1000C94F1000C94F10044\n:00000001FF\n";

// How the firmware server answers the download.
enum class Body {
    Endless,        // no length, bytes without end
    AnnouncedLarge, // a length one byte past the cap, then nothing
    Trickle,        // a small length, one byte every 20 ms
    Silent,         // takes the request and never answers
    ExactlyTheCap,  // a whole body of exactly the cap
};

// A firmware server that answers every request as `Body` says; exported as the vendor base URL.
class FirmwareServer : public QObject
{
public:
    // One newConnection signal can stand for several waiting sockets, so the inner loop drains
    // them all. The sockets are children of m_server and go when it is destroyed. The connections
    // use lambdas, so the class gets by without Q_OBJECT.
    explicit FirmwareServer(Body body) : m_body(body)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    // Listens on a port chosen by the system, so the URL can be built only after listen() has
    // succeeded. Call it after init() has exported the other server's address and before the
    // download starts, because the variable is replaced here.
    bool start()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            return false;
        qputenv("QV_VENDOR_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(m_server.serverPort()));
        return true;
    }

private:
    void answer(QTcpSocket *socket)
    {
        // readyRead can fire again on the same socket. The "answered" property keeps a second
        // response from being written into the first, and the blank line marks the end of the
        // request head.
        if (socket->property("answered").toBool() || !socket->readAll().contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        // The head is left open, without its closing blank line, so that each case can add a
        // Content-Length or leave it out. Without a length, the body lasts until the connection
        // closes.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        switch (m_body) {
        case Body::Endless: {
            socket->write(head + "\r\n");
            const QByteArray chunk(256 * 1024, 'x');
            // Refills when less than one chunk is waiting: below 256 KiB queued plus 256 KiB new
            // keeps the send buffer under 512 KiB, however slowly the client reads. The chunk is
            // captured by copy because the lambda outlives this call.
            auto more = [socket, chunk] {
                if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < chunk.size())
                    socket->write(chunk);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            // The first chunk starts the cycle; after it, each bytesWritten signal asks for more
            // until the client hangs up.
            more();
            break;
        }
        case Body::AnnouncedLarge:
            // Announces 16777217 bytes, one more than the 16 MiB cap, but sends just the short
            // image and leaves the connection open. The client has to give up on the announced
            // length, as the bytes received never come near the cap.
            socket->write(head + "Content-Length: " + QByteArray::number(MaxFirmwareBytes + 1) + "\r\n\r\n" + image);
            break;
        case Body::Trickle: {
            socket->write(head + "Content-Length: 1000\r\n\r\n");
            // The timer is a child of the socket and stops with it. At 20 ms a byte the announced
            // 1000 bytes would take 20 s, while the row allows 500 ms, enough for about 25 bytes.
            // A check for idle time alone would not end this, since data keeps arriving.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(20);
            break;
        }
        case Body::Silent:
            break;
        case Body::ExactlyTheCap:
            socket->write(head + "Content-Length: " + QByteArray::number(MaxFirmwareBytes) + "\r\n\r\n");
            socket->write(QByteArray(MaxFirmwareBytes, 'x'));
            // Closes after the queued bytes have gone out, so the client still gets the whole
            // body.
            socket->disconnectFromHost();
            break;
        }
    }

    Body m_body;
    QTcpServer m_server;
};

} // namespace

// Lets the data tables carry a Body column. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Body)

class TestIdentificationFirmware : public QObject
{
    Q_OBJECT
private:
    qv::test::LocalVendorServer *m_server = nullptr;

private Q_SLOTS:
    // Runs before each row of each test. Removing the whole current folder first means that a file
    // found later was made by that row, and that a missing folder proves nothing was written.
    void init()
    {
        QDir(currentFolderPath()).removeRecursively();
        m_server = new qv::test::LocalVendorServer(this);
        QVERIFY(m_server->start());
        m_server->exportBaseUrl();
    }
    // Runs after a failed row too, so the next init() starts with no server left from the last
    // one.
    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
    }

    // The number goes into the name of a known model, and the extension depends on the model. Ids
    // outside the table, which is matched by case, give plain "bin" without a version.
    void firmwareFileNames_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("tarn") << "qv-tarn" << "QV-Tarn-v31.hex";
        QTest::newRow("vell") << "qv-vell" << "QV-Vell-v31.hex";
        QTest::newRow("kiro") << "qv-kiro" << "QV-Kiro-v31.hex";
        QTest::newRow("morv") << "qv-morv" << "QV-Morv-v31.hex";
        QTest::newRow("ravo is a raw image") << "qv-ravo" << "QV-Ravo-v31.bin";
        QTest::newRow("outside the table") << "bin" << "bin";
        QTest::newRow("upper case is not a model id") << "QV-KIRO" << "bin";
    }
    void firmwareFileNames()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, fileName);
        QCOMPARE(latestFirmwareFileName(modelId, 31), fileName);
    }

    // A minimum of 0 is returned both for the known "qv-morv" and for the unknown "bin", so 0 does
    // not tell the two apart. The meaning of a direction depends on the model: 1 is "lh" for
    // "qv-morv" but "flip" for "qv-kiro".
    void modelTables()
    {
        QCOMPARE(minimumFirmwareVersion(QStringLiteral("qv-tarn")), 4);
        QCOMPARE(minimumFirmwareVersion(QStringLiteral("qv-vell")), 4);
        QCOMPARE(minimumFirmwareVersion(QStringLiteral("qv-kiro")), 28);
        QCOMPARE(minimumFirmwareVersion(QStringLiteral("qv-morv")), 0);
        QCOMPARE(minimumFirmwareVersion(QStringLiteral("bin")), 0);
        QCOMPARE(variantFromDirection(QStringLiteral("qv-morv"), 1), QStringLiteral("lh"));
        QCOMPARE(variantFromDirection(QStringLiteral("qv-morv"), 0), QStringLiteral("rh"));
        QCOMPARE(variantFromDirection(QStringLiteral("qv-kiro"), 1), QStringLiteral("flip"));
        QCOMPARE(variantFromDirection(QStringLiteral("qv-ravo"), 2), QStringLiteral("std"));
        QCOMPARE(iconPathFor(QStringLiteral("qv-vell")), QStringLiteral("asset/img/icon/qv-vell.png"));
    }

    // The number is what remains of the first line after dropping nine characters in front and one
    // at the end. "LatestVer31\r" loses "LatestVer" and the carriage return and leaves 31;
    // "version: 120;" loses "version: " and the semicolon and leaves 120. The remainder must be
    // digits alone, without sign or space.
    void latestVersionFromTheFirstLine_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("latest"); // -1: none
        QTest::newRow("vendor file") << "LatestVer31\r\nnotes\r\n" << 31;
        QTest::newRow("any nine characters, any last one") << "version: 120;" << 120;
        QTest::newRow("only the first line counts") << "LatestVer31\r\nLatestVer99\r\n" << 31;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("first line missing") << "\nLatestVer31\r\n" << -1;
        QTest::newRow("too short") << "LatestVer\r\n" << -1;
        QTest::newRow("no number") << "<!DOCTYPE html>\r\n" << -1;
        QTest::newRow("negative") << "LatestVer-1\r\n" << -1;
        QTest::newRow("signed") << "LatestVer+5\r\n" << -1;
        QTest::newRow("spaces") << "LatestVer 7\r\n" << -1;
    }
    void latestVersionFromTheFirstLine()
    {
        QFETCH(QString, file);
        QFETCH(int, latest);
        const std::optional<int> parsed = latestVersionFromUpdateFile(file);
        QCOMPARE(parsed.value_or(-1), latest);
    }

    void downloadWritesTheImageIntoTheModelsFirmwareFolder()
    {
        m_server->setFile(QStringLiteral("/product/qv-kiro/firmware/QV-Kiro-v31.hex"), image);
        const QString expected = currentFolderPath() + QStringLiteral("/firmware/qv-kiro/QV-Kiro-v31.hex");
        QCOMPARE(runDownload(QStringLiteral("qv-kiro"), 31), expected);
        QCOMPARE(readAll(expected), image);
        // Nothing else lies beside it (no temporary file left behind).
        QCOMPARE(QDir(firmwareFolder(QStringLiteral("qv-kiro"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("QV-Kiro-v31.hex")});

        // One request in all: the download neither retries nor asks for the version first.
        QCOMPARE(m_server->requests().size(), 1);
        const QUrl sent(m_server->requests().first());
        QCOMPARE(sent.path(), QStringLiteral("/product/qv-kiro/firmware/QV-Kiro-v31.hex"));
        // Compared in decoded form, because the braces may travel percent-encoded.
        QCOMPARE(sent.query(QUrl::FullyDecoded), QStringLiteral("q={http}"));
    }

    // An unknown id is still downloaded, into a folder of its own name. The version 5 appears
    // neither in the requested path nor in the stored one.
    void modelOutsideTheTableIsStoredAsBin()
    {
        m_server->setFile(QStringLiteral("/product/qv-zed/firmware/bin"), image);
        QCOMPARE(runDownload(QStringLiteral("qv-zed"), 5), currentFolderPath() + QStringLiteral("/firmware/qv-zed/bin"));
    }

    void failedDownloadLeavesNoFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("not found page") << "404";
        QTest::newRow("server error") << "500";
        QTest::newRow("empty body") << "empty";
        QTest::newRow("broken transfer") << "truncated";
        QTest::newRow("connection refused") << "refused";
    }
    void failedDownloadLeavesNoFile()
    {
        QFETCH(QString, failure);
        const QString path = QStringLiteral("/product/qv-kiro/firmware/QV-Kiro-v31.hex");
        // The image is in place for the other rows as well, so that the chosen failure alone can
        // explain the empty result.
        m_server->setFile(path, failure == QLatin1String("empty") ? QByteArray() : image);
        if (failure == QLatin1String("404"))
            m_server->removeFile(path);
        else if (failure == QLatin1String("500"))
            m_server->setStatusOverride(500);
        else if (failure == QLatin1String("truncated"))
            m_server->setTruncateBodies(true);
        else if (failure == QLatin1String("refused"))
            m_server->refuseConnections();

        QCOMPARE(runDownload(QStringLiteral("qv-kiro"), 31), QString());
        const QDir folder(firmwareFolder(QStringLiteral("qv-kiro")));
        // A folder that does not exist lists as empty, so this holds whether or not the failed
        // download created it.
        QVERIFY(folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Each failing row would run into the test's own deadline (60 s) without its bound: the
    // endless and the announced bodies are stopped by the size cap alone (the time limit stays at
    // its real two minutes), the trickle and the silent server by a short time limit.
    void downloadStaysWithinItsBounds_data()
    {
        QTest::addColumn<Body>("body");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<bool>("stored");
        QTest::newRow("body without end") << Body::Endless << FirmwareDownloadLimitMs << false;
        QTest::newRow("length past the cap") << Body::AnnouncedLarge << FirmwareDownloadLimitMs << false;
        QTest::newRow("trickle past the time limit") << Body::Trickle << 500 << false;
        QTest::newRow("silent server") << Body::Silent << 500 << false;
        QTest::newRow("exactly the cap") << Body::ExactlyTheCap << FirmwareDownloadLimitMs << true;
    }
    void downloadStaysWithinItsBounds()
    {
        QFETCH(Body, body);
        QFETCH(int, totalMs);
        QFETCH(bool, stored);
        // Takes over the base URL that init() exported, so the download talks to this server and
        // not to m_server.
        FirmwareServer server(body);
        QVERIFY(server.start());
        // Starts from the real limits and changes the time alone, so the size rows meet the true
        // cap of 16 MiB.
        DownloadLimits limits = firmwareDownloadLimits();
        QCOMPARE(limits.maxBytes, 16 * 1024 * 1024);
        limits.totalMs = totalMs;

        const QString written = qv::test::runTask(downloadLatestFirmware(QStringLiteral("qv-kiro"), 31, limits), 60000);
        const QString folder = firmwareFolder(QStringLiteral("qv-kiro"));
        if (stored) {
            QCOMPARE(written, folder + QStringLiteral("/QV-Kiro-v31.hex"));
            // The cap is inclusive: a body of exactly MaxFirmwareBytes is stored, one byte more is
            // refused.
            QCOMPARE(QFileInfo(written).size(), MaxFirmwareBytes);
        } else {
            QCOMPARE(written, QString());
            // Nothing is left behind, not even the folder.
            QVERIFY(!QDir(folder).exists());
        }
    }

    void failedDownloadKeepsAnEarlierImage()
    {
        const QString folder = firmwareFolder(QStringLiteral("qv-kiro"));
        QVERIFY(QDir().mkpath(folder));
        QFile earlier(folder + QStringLiteral("/QV-Kiro-v31.hex"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(image);
        // Closed before the download so that the bytes are on disk and no open handle interferes
        // with a replacement.
        earlier.close();
        m_server->setStatusOverride(503);
        // The result is empty although a usable image lies at that path: it tells whether this
        // download worked, not whether a file exists.
        QCOMPARE(runDownload(QStringLiteral("qv-kiro"), 31), QString());
        QCOMPARE(readAll(earlier.fileName()), image);
    }

    void noDownloadForNoModelOrAPathLikeId_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::newRow("N/A") << "N/A";
        QTest::newRow("parent folder") << "..";
        QTest::newRow("slash") << "../../evil";
        QTest::newRow("empty") << "";
    }
    void noDownloadForNoModelOrAPathLikeId()
    {
        QFETCH(QString, modelId);
        QCOMPARE(runDownload(modelId, 31), QString());
        // These ids are turned down before anything happens: no request goes out and no folder is
        // made. An id that is merely unknown, such as "qv-zed", does pass.
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(!QDir(currentFolderPath()).exists());
    }
};

QTEST_GUILESS_MAIN(TestIdentificationFirmware)
#include "test_identification_firmware.moc"
