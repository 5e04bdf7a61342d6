#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

class QUrl;

namespace qv {

// A failure of the web operations that is not a time-out or a lost connection
// (a body that is not UTF-8, a browser that cannot be opened).
class WebAccessError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The most of a body fetchWebData takes, and how long it waits for the whole of it once it has
// begun: its one user, the tool update file, holds two short lines.
inline constexpr qint64 MaxWebDataBytes = 64 * 1024;
inline constexpr int WebDataBodyLimitMs = 10000;

// The body of an HTTP GET of `url` as UTF-8 text. 3 seconds are allowed for the connection
// and the request to be made and another 3 for the response to begin. A time-out (the body not
// whole within WebDataBodyLimitMs included) prints "error timeout", a connection failure "error
// connection" and an HTTP status other than 200 "error status N", all giving ""; a body larger
// than MaxWebDataBytes is not read on and gives "" with "error size". A redirect is followed only
// to the same scheme, host and port; another one counts as a connection failure. A body that
// is not valid UTF-8 throws WebAccessError.
QCoro::Task<QString> fetchWebData(QString url);

// The most of a body fetchFirstLine reads, and how long it waits for it once it has begun.
inline constexpr qint64 MaxFirstLineBytes = 4096;
inline constexpr int FirstLineBodyLimitMs = 5000;

// As fetchWebData, but only the first line of the body (up to, not with, its line feed) is wanted:
// reading stops at the first line feed, after MaxFirstLineBytes, or FirstLineBodyLimitMs after
// the body began, and the rest is never downloaded. A body that never ends cannot hold it up.
QCoro::Task<QString> fetchFirstLine(QString url);

// Opens `url` in the system's web browser; throws WebAccessError "Could not launch <url>"
// when that fails. The core has no GUI: the app installs the opener at start.
void webAccess(const QString &url);

using UrlOpener = std::function<bool(const QUrl &)>;
// Installs the function that opens a URL in the browser; an empty one makes webAccess fail.
void setUrlOpener(UrlOpener opener);

} // namespace qv
