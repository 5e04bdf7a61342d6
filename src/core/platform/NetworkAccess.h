#pragma once

#include "platform/FileDownload.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace qv {

// The HTTP transfers themselves live apart from the core (src/net), so that a program loads Qt
// Network and the TLS libraries only when it first goes on the network. Programs that go on the
// network anyway (qvtool, the tests) link them in (`qvnet`); the app loads them from its module
// at the first request, after its window is up.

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

struct NetworkFunctions
{
    // The body of an HTTP GET, limits as for fetchWebData / fetchFirstLine (WebAccess.h).
    QCoro::Task<WebFetch> (*fetch)(QString url, bool firstLineOnly);
    // As downloadToFile (FileDownload.h).
    QCoro::Task<FileDownloadResult> (*downloadToFile)(QString url, QString path, DownloadLimits limits);
};

// Makes `functions` the ones every later transfer uses (the linked-in `qvnet` does this itself).
void installNetworkFunctions(const NetworkFunctions *functions);

// The installed functions; without any, the module beside the executable (or in the installed
// library folder) is loaded once. Null, with the reason on standard error, when it cannot be.
const NetworkFunctions *networkFunctions();

// The module's file name and the name of its one exported function, which gives its table.
inline constexpr char NetworkModuleFile[] = "qv-network.so";
inline constexpr char NetworkModuleEntry[] = "qvNetworkFunctions";

} // namespace qv
