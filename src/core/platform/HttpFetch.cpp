#include "platform/HttpFetch.h"

#include "platform/WebAccess.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

namespace qv {

namespace {

constexpr int kRequestLimitMs = 3000;
constexpr int kResponseLimitMs = 3000;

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

// `firstLine`: stop at the first line feed, MaxFirstLineBytes or FirstLineBodyLimitMs.
QCoro::Task<WebFetch> fetchBody(QString url, bool firstLine)
{
    QNetworkRequest request{QUrl(url)};
    // The vendor's server may move a file on its own host; an answer from anywhere else is not
    // the vendor's.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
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
        co_return WebFetch{WebFetch::Outcome::TimedOut, {}};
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
        if (!cut && isConnectionFailure(reply->error()))
            co_return WebFetch{WebFetch::Outcome::ConnectionFailed, {}};
    } else {
        // The whole body, within its size and time: an endless or huge answer is cut off.
        auto tooLarge = [&reply] { return reply->bytesAvailable() > MaxWebDataBytes; };
        const bool whole = co_await watch.within(WebDataBodyLimitMs, [&watch, &tooLarge] { return watch.ended || tooLarge(); });
        if (tooLarge()) {
            reply->abort();
            co_return WebFetch{WebFetch::Outcome::TooLarge, {}};
        }
        if (!whole) {
            reply->abort();
            co_return WebFetch{WebFetch::Outcome::TimedOut, {}};
        }
        if (isConnectionFailure(reply->error()) || reply->error() == QNetworkReply::InsecureRedirectError
            || reply->error() == QNetworkReply::TooManyRedirectsError)
            co_return WebFetch{WebFetch::Outcome::ConnectionFailed, {}};
        body = reply->readAll();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return WebFetch{WebFetch::Outcome::Body, body, status};
}


} // namespace qv

#include "HttpFetch.moc"
