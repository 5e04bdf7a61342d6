/*
 * Fetches short texts over HTTP and hands addresses to the browser. Both fetches run through one
 * shared coroutine, which turns a failed transfer or an unwanted status into a printed error line
 * and an empty string, so the result alone does not tell a failure from an empty body. Text that
 * cannot be decoded throws instead. Opening an address goes through one process-wide function,
 * which has to be installed before the first use.
 */
#include "platform/WebAccess.h"

#include "platform/ConsoleLine.h"
#include "platform/HttpFetch.h"

#include <QStringDecoder>
#include <QUrl>

namespace qv {

namespace {

UrlOpener &urlOpener()
{
    // Built at the first call, so it is ready whichever of setUrlOpener() and webAccess() comes
    // first.
    static UrlOpener opener;
    return opener;
}

QCoro::Task<QString> fetch(QString url, bool firstLine)
{
    const WebFetch got = co_await fetchBody(url, firstLine);
    if (got.outcome == WebFetch::Outcome::TimedOut) {
        printLine(QStringLiteral("error timeout"));
        co_return QString();
    }
    if (got.outcome == WebFetch::Outcome::ConnectionFailed) {
        printLine(QStringLiteral("error connection"));
        co_return QString();
    }
    if (got.outcome == WebFetch::Outcome::TooLarge) {
        printLine(QStringLiteral("error size"));
        co_return QString();
    }
    // An error page (404, 500, a proxy's notice) is no answer: its text would be read as the
    // file it stands in for.
    if (got.status != 0 && got.status != 200) {
        printLine(QStringLiteral("error status %1").arg(got.status));
        co_return QString();
    }
    // Stateless makes a character cut off at the end of the body an error instead of holding it
    // back for a next piece.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(got.body);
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
    // The opener is tested before it is called, because calling an empty std::function throws
    // std::bad_function_call, which callers expecting WebAccessError would not catch.
    if (!parsed.isValid() || !open || !open(parsed))
        throw WebAccessError("Could not launch " + url.toStdString());
}

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

} // namespace qv
