#include "platform/WebAccess.h"

#include "platform/ConsoleLine.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace qv {

namespace {

constexpr int kRequestLimitMs = 3000;
constexpr int kResponseLimitMs = 3000;

UrlOpener &urlOpener()
{
    static UrlOpener opener;
    return opener;
}

QNetworkAccessManager &network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

// Records how far a reply has come, from its start, so no step is missed between awaits.
// progressed() fires at most once per await: QCoro 0.8 resumes through a queued call that
// would outlive the awaiter if the signal fired twice before the coroutine ran.
class ReplyWatch : public QObject
{
    Q_OBJECT
public:
    explicit ReplyWatch(QNetworkReply *reply)
    {
        connect(reply, &QNetworkReply::requestSent, this, [this] { step(sent); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { step(started); });
        connect(reply, &QNetworkReply::readyRead, this, [this] { step(started); });
        connect(reply, &QNetworkReply::finished, this, [this] { step(ended); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(timedOut); });
    }

    // Resumes true once `reached()` holds, false when `limitMs` pass first.
    template<typename Condition>
    QCoro::Task<bool> within(int limitMs, Condition reached)
    {
        timedOut = false;
        m_timer.start(limitMs);
        while (!reached() && !timedOut)
            co_await next();
        m_timer.stop();
        co_return reached();
    }

    // Resumes after the next step.
    QCoro::Task<void> next()
    {
        m_waiting = true;
        co_await qCoro(this, &ReplyWatch::progressed);
    }

    bool sent = false;
    bool started = false;
    bool ended = false;
    bool timedOut = false;

Q_SIGNALS:
    void progressed();

private:
    void step(bool &flag)
    {
        flag = true;
        if (!m_waiting)
            return;
        m_waiting = false;
        Q_EMIT progressed();
    }

    QTimer m_timer;
    bool m_waiting = false;
};

} // namespace

namespace {

// `firstLine`: stop at the first line feed, MaxFirstLineBytes or FirstLineBodyLimitMs.
QCoro::Task<QString> fetch(QString url, bool firstLine)
{
    QNetworkRequest request{QUrl(url)};
    QPointer<QNetworkReply> reply = network().get(request);
    // The reply is ours whatever way this ends.
    const auto cleanup = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });

    ReplyWatch watch(reply);
    const bool requested = co_await watch.within(kRequestLimitMs, [&watch] {
        return watch.sent || watch.started || watch.ended;
    });
    const bool answered = requested && co_await watch.within(kResponseLimitMs, [&watch] {
        return watch.started || watch.ended;
    });
    if (!answered) {
        reply->abort();
        printLine(QStringLiteral("error timeout"));
        co_return QString();
    }
    QByteArray body;
    if (firstLine) {
        QElapsedTimer clock;
        clock.start();
        auto lineIsIn = [&reply] {
            return reply->bytesAvailable() >= MaxFirstLineBytes || reply->peek(MaxFirstLineBytes).contains('\n');
        };
        while (!watch.ended && !lineIsIn()) {
            const qint64 before = reply->bytesAvailable();
            const int left = int(FirstLineBodyLimitMs - clock.elapsed());
            if (left <= 0)
                break;
            auto grew = [&watch, &reply, before] { return watch.ended || reply->bytesAvailable() > before; };
            const bool more = co_await watch.within(left, grew);
            if (!more)
                break;
        }
        body = reply->read(MaxFirstLineBytes);
        if (const qsizetype end = body.indexOf('\n'); end >= 0)
            body.truncate(end);
        const bool cut = !watch.ended;
        if (cut)
            reply->abort();
        if (!cut && isConnectionFailure(reply->error())) {
            printLine(QStringLiteral("error connection"));
            co_return QString();
        }
    } else {
        // No limit on the body itself.
        while (!watch.ended)
            co_await watch.next();
        if (isConnectionFailure(reply->error())) {
            printLine(QStringLiteral("error connection"));
            co_return QString();
        }
        body = reply->readAll();
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw WebAccessError("the answer of " + url.toStdString() + " is not UTF-8 text");
    co_return text;
}

} // namespace

QCoro::Task<QString> fetchWebData(QString url)
{
    return fetch(std::move(url), false);
}

QCoro::Task<QString> fetchFirstLine(QString url)
{
    return fetch(std::move(url), true);
}

void webAccess(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const UrlOpener &open = urlOpener();
    if (!parsed.isValid() || !open || !open(parsed))
        throw WebAccessError("Could not launch " + url.toStdString());
}

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

} // namespace qv

#include "WebAccess.moc"
