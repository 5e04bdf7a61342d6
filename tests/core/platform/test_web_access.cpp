/*
 * Checks web fetches, downloads, the opening of a browser and the reading of the update text. The
 * HTTP servers listen on the loopback address and run on the test's own thread, so they answer
 * only while the event loop turns. A test therefore starts a coroutine through one of the keep
 * helpers and then waits with QTRY_VERIFY_WITH_TIMEOUT, which turns the loop until the helper has
 * filled its optional. Those optionals are declared before the task, since the coroutine writes to
 * them through pointers.
 */
#include "platform/FileDownload.h"
#include "platform/ToolUpdateFile.h"
#include "platform/WebAccess.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace qv;

namespace {

// Awaits a fetch and keeps what it gave (text, or the error it threw).
QCoro::Task<void> keepFetch(std::optional<QString> *text, QString *error, QString url)
{
    // Both outcomes set `text`, so a waiting test ends on an error too and then looks at `error`
    // to tell the two apart.
    try {
        *text = co_await fetchWebData(url);
    } catch (const WebAccessError &e) {
        *error = QString::fromStdString(e.what());
        *text = QString();
    }
}

// A local server that answers every request with `reply`, or never answers when it is empty.
class LocalServer : public QTcpServer
{
public:
    // The reply is sent as it stands, so it must hold the status line and the headers as well as
    // the body.
    explicit LocalServer(QByteArray reply)
        : m_reply(std::move(reply))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // With the socket as context the connection ends with it, and the lambda cannot
                // run on a deleted socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (m_reply.isEmpty())
                        return; // keep the connection open and say nothing
                    socket->write(m_reply);
                    // Closes only after the bytes still queued have been sent, so the reply is not
                    // cut off.
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one; url() asks for it afterwards.
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/product/setting-tool/update.dat").arg(serverPort()); }

private:
    QByteArray m_reply;
};

// A server whose body never ends: `head`, then `chunk` bytes of "x" every `everyMs` ms (64 KiB
// every 10 ms unless told) until the client goes.
class EndlessServer : public QTcpServer
{
public:
    explicit EndlessServer(QByteArray head, int chunk = 64 * 1024, int everyMs = 10)
        : m_head(std::move(head))
    {
        connect(this, &QTcpServer::newConnection, this, [this, chunk, everyMs] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, chunk, everyMs] {
                    socket->readAll();
                    // Without a Content-Length the body lasts until the connection closes, which
                    // this server never does by itself.
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + m_head);
                    // As a child of the socket the timer is deleted together with it.
                    auto *timer = new QTimer(socket);
                    connect(timer, &QTimer::timeout, socket, [this, socket, chunk] {
                        // Queues more only while less than 1 MiB waits. This bounds the memory
                        // used here and ties m_sent to what the client side takes in, not just to
                        // the time passed.
                        if (socket->bytesToWrite() < 1024 * 1024) {
                            socket->write(QByteArray(chunk, 'x'));
                            m_sent += chunk;
                        }
                    });
                    timer->start(everyMs);
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/product/qv-kiro/update.dat").arg(serverPort()); }
    qint64 sent() const { return m_sent; }

private:
    QByteArray m_head;
    qint64 m_sent = 0;
};

// A server with a reply per path; records every path asked for.
class PathServer : public QTcpServer
{
public:
    PathServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request line "GET /moved HTTP/1.1" splits at its blanks, which puts the
                    // path at index 1.
                    const QList<QByteArray> request = socket->readAll().split(' ');
                    const QByteArray path = request.size() > 1 ? request.at(1) : QByteArray();
                    // Noted before the reply is looked up, so paths that end in a 404 are recorded
                    // too.
                    m_asked << path;
                    socket->write(m_replies.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    // The port fills %1 first and the path then fills %2; the path has to bring its own leading
    // slash.
    QString url(const QByteArray &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path)); }
    const QList<QByteArray> &asked() const { return m_asked; }
    void setReply(const QByteArray &path, const QByteArray &reply) { m_replies.insert(path, reply); }

private:
    QHash<QByteArray, QByteArray> m_replies;
    QList<QByteArray> m_asked;
};

// The strings are taken by value so that the coroutine holds its own copies while it is suspended;
// references to the caller's temporaries would dangle.
QCoro::Task<void> keepDownload(std::optional<FileDownloadResult> *result, QString url, QString path)
{
    *result = co_await downloadToFile(url, path);
}

// Nothing is caught here: if the fetch threw, `text` would stay unset and the test would fail by
// its timeout.
QCoro::Task<void> keepFirstLine(std::optional<QString> *text, QString url)
{
    *text = co_await fetchFirstLine(url);
}

// The length counts bytes, not characters: "最新 4" is 3 + 3 + 1 + 1 = 8.
QByteArray httpReply(const QByteArray &body, const QByteArray &status = "200 OK")
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestWebAccess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fetchGivesTheBody_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << httpReply("ver\nver:4\n") << "ver\nver:4\n";
        QTest::newRow("utf-8") << httpReply("最新 4") << "最新 4";
        // An error page would be read as the file it stands in for.
        QTest::newRow("error page is no answer") << httpReply("gone", "404 Not Found") << "";
        // The body looks like a usable answer, so only the status can be the reason to drop it.
        QTest::newRow("server error is no answer") << httpReply("LatestVer31", "500 Internal Server Error") << "";
    }

    void fetchGivesTheBody()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        LocalServer server(reply);
        std::optional<QString> text;
        QString error;
        auto task = keepFetch(&text, &error, server.url());
        QTRY_VERIFY_WITH_TIMEOUT(text.has_value(), 10000);
        QCOMPARE(*text, expected);
        // An HTTP error gives an empty text without an exception; WebAccessError is kept for other
        // cases such as malformed UTF-8.
        QVERIFY(error.isEmpty());
    }

    void fetchRejectsMalformedUtf8()
    {
        // The bytes ff and fe occur nowhere in valid UTF-8.
        LocalServer server(httpReply("ver\nver:\xff\xfe"));
        std::optional<QString> text;
        QString error;
        auto task = keepFetch(&text, &error, server.url());
        QTRY_VERIFY_WITH_TIMEOUT(text.has_value(), 10000);
        QVERIFY(error.contains(QStringLiteral("not UTF-8")));
    }

    // Only the first line counts, so a body that never ends (or is huge) is read no further.
    void firstLineOfAnEndlessBody_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("expected");
        // The line is cut at "\n" alone, so the "\r" before it stays in the result.
        QTest::newRow("line, then no end") << QByteArray("LatestVer31\r\n") << "LatestVer31\r";
        // With no line end the result is cut at MaxFirstLineBytes; each "x" is one byte, so the
        // expected text has as many characters.
        QTest::newRow("no line end at all") << QByteArray() << QString(MaxFirstLineBytes, QLatin1Char('x'));
    }
    void firstLineOfAnEndlessBody()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, expected);
        EndlessServer server(head);
        std::optional<QString> text;
        auto task = keepFirstLine(&text, server.url());
        QTRY_VERIFY_WITH_TIMEOUT(text.has_value(), 20000);
        QCOMPARE(*text, expected);
    }

    // The tool update check's body is bounded: an endless answer is given up past MaxWebDataBytes
    // (it was read on into gigabytes), a trickle once WebDataBodyLimitMs have passed.
    void endlessBodyIsGivenUp_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("everyMs");
        // The flood queues up to 64 KiB every 10 ms and runs into the size limit.
        QTest::newRow("flood") << 64 * 1024 << 10;
        // At one byte every 50 ms, about 20 bytes a second, the time limit comes first.
        QTest::newRow("trickle") << 1 << 50;
    }
    void endlessBodyIsGivenUp()
    {
        QFETCH(int, chunk);
        QFETCH(int, everyMs);
        EndlessServer server("ver\nver:9\n", chunk, everyMs);
        std::optional<QString> text;
        QString error;
        auto task = keepFetch(&text, &error, server.url());
        // The wait must be longer than the body limit itself, or the trickle row would stop before
        // the fetch gives up.
        QTRY_VERIFY_WITH_TIMEOUT(text.has_value(), WebDataBodyLimitMs + 20000);
        QCOMPARE(*text, QString());
        QVERIFY(error.isEmpty());
        // Nothing near the size the server would go on to.
        QVERIFY2(server.sent() < 64 * MaxWebDataBytes, qPrintable(QString::number(server.sent())));
    }

    // A redirect is followed on the server's own host and port only; one to anywhere else gives
    // nothing (the update check) or no file (a download), and that server is never asked.
    void redirectsStayOnTheHost_data()
    {
        QTest::addColumn<bool>("sameHost");
        QTest::newRow("same host") << true;
        QTest::newRow("another host") << false;
    }
    void redirectsStayOnTheHost()
    {
        QFETCH(bool, sameHost);
        const QByteArray body = "ver\nver:9\n";
        PathServer vendor;
        PathServer elsewhere;
        // Both servers offer the same body at the same path, so a redirect wrongly followed would
        // show up as text where none is expected.
        vendor.setReply("/moved", httpReply(body));
        elsewhere.setReply("/moved", httpReply(body));
        const QString movedTo = (sameHost ? vendor : elsewhere).url("/moved");
        vendor.setReply("/update.dat", "HTTP/1.1 302 Found\r\nLocation: " + movedTo.toLatin1()
                                           + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");

        std::optional<QString> text;
        QString error;
        auto task = keepFetch(&text, &error, vendor.url("/update.dat"));
        QTRY_VERIFY_WITH_TIMEOUT(text.has_value(), 10000);
        QCOMPARE(*text, sameHost ? QString::fromLatin1(body) : QString());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("download"));
        std::optional<FileDownloadResult> result;
        auto download = keepDownload(&result, vendor.url("/update.dat"), path);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QCOMPARE(result->ok, sameHost);
        // A refused download must leave nothing at the path, not even an empty file.
        QCOMPARE(QFileInfo::exists(path), sameHost);
        QCOMPARE(elsewhere.asked(), QList<QByteArray>());
    }

    void silentServerGivesEmptyAfterTheLimit()
    {
        // The braces matter: with round ones this line would declare a function. The empty reply
        // makes the server accept and stay silent.
        LocalServer server{QByteArray()};
        std::optional<QString> text;
        QString error;
        QElapsedTimer clock;
        clock.start();
        auto task = keepFetch(&text, &error, server.url());
        QTRY_VERIFY_WITH_TIMEOUT(text.has_value(), 15000);
        QCOMPARE(*text, QString());
        QVERIFY(error.isEmpty());
        // The lower bound proves that the empty text came from waiting out a limit and not from an
        // early failure.
        QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
    }

    void refusedConnectionGivesEmpty()
    {
        // Takes a free port and closes it again at the end of the block, so that nothing listens
        // on it when the fetch connects.
        quint16 port = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        std::optional<QString> text;
        QString error;
        QElapsedTimer clock;
        clock.start();
        auto task = keepFetch(&text, &error, QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QTRY_VERIFY_WITH_TIMEOUT(text.has_value(), 10000);
        QCOMPARE(*text, QString());
        QVERIFY(error.isEmpty());
        // A refusal is reported at once; it must not wait out the limit that a silent server runs
        // into.
        QVERIFY(clock.elapsed() < 2500);
    }

    void browserFailureRaises()
    {
        QList<QUrl> opened;
        setUrlOpener([&](const QUrl &url) { opened << url; return url.host() != u"bad.example"; });
        webAccess(QStringLiteral("https://qv.example/download/"));
        QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://qv.example/download/"))}));
        try {
            webAccess(QStringLiteral("https://bad.example/"));
            // Reached only if webAccess returned normally, which would mean that the opener's
            // false was ignored.
            QFAIL("no error");
        } catch (const WebAccessError &e) {
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Could not launch https://bad.example/"));
        }
        // Clears the opener, which refers to the local list `opened` and must not outlive this
        // test. With none set, webAccess has to raise as well.
        setUrlOpener({});
        QVERIFY_THROWS_EXCEPTION(WebAccessError, webAccess(QStringLiteral("https://qv.example/")));
    }

    void toolUpdateFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("latest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("4 is newer") << "setting tool\nver:4\n" << std::optional<int>(4) << true;
        QTest::newRow("3 is not") << "x\nver:3" << std::optional<int>(3) << false;
        // Four characters of the second line are skipped and blanks around the rest are dropped:
        // "abcd  12 \r" gives 12.
        QTest::newRow("spaces around") << "x\nabcd  12 \r\nmore" << std::optional<int>(12) << true;
        // Skipping "9999" leaves 2. Reading the whole line as a number would give no version or a
        // far too high one.
        QTest::newRow("first four characters are not read") << "x\n9999 2" << std::optional<int>(2) << false;
        QTest::newRow("one line") << "ver:4" << std::optional<int>() << false;
        QTest::newRow("empty") << "" << std::optional<int>() << false;
        // Three characters are fewer than the four to be skipped, so there is no number to read.
        QTest::newRow("short second line") << "x\nver" << std::optional<int>() << false;
        QTest::newRow("garbage") << "x\nver:four" << std::optional<int>() << false;
        // After "ver:" comes "-4", which a plain integer conversion would accept; a sign has to be
        // refused.
        QTest::newRow("sign") << "x\nver:-4" << std::optional<int>() << false;
        // 99999999999 is above 2147483647, the largest 32-bit int, and must give no version, not a
        // wrapped one.
        QTest::newRow("too large") << "x\nver:99999999999" << std::optional<int>() << false;
    }

    void toolUpdateFile()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, latest);
        QFETCH(bool, newer);
        QCOMPARE(ToolUpdateFile::latestVersion(text), latest);
        // isNewer is asked only when a version is expected, so rows without one must have `newer`
        // false.
        QCOMPARE(latest && ToolUpdateFile::isNewer(*latest), newer);
    }
};

QTEST_GUILESS_MAIN(TestWebAccess)
#include "test_web_access.moc"
