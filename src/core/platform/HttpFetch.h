#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace qv {

// What a GET gave, before any reading of the body as text.
struct WebFetch
{
    enum class Outcome {
        Body,             // `body` holds the answer (or its first line, for a first-line fetch)
        TimedOut,         // no request made or no answer begun within the limits
        ConnectionFailed, // refused, host not found, TLS handshake failed, proxy trouble, a
                          // redirect to another host, …
        TooLarge,         // the body passed the fetch's size limit; nothing more was read
    };
    Outcome outcome = Outcome::ConnectionFailed;
    QByteArray body;
    int status = 0; // the HTTP status of a Body; 0 where the scheme has none (file:, data:)
};

// fetchWebData's and fetchFirstLine's GET (WebAccess.h): the body or the first line of it,
// as bytes, or why there is none.
QCoro::Task<WebFetch> fetchBody(QString url, bool firstLine);

} // namespace qv
