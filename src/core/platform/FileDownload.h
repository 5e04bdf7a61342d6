#pragma once

#include <QCoroTask>
#include <QString>

namespace qv {

struct DownloadLimits
{
    int totalMs = 120000;              // from the request to the last byte
    qint64 maxBytes = 64 * 1024 * 1024; // a larger body is refused while it arrives
};

struct FileDownloadResult
{
    bool ok = false;
    QString error; // for the console and the user's "why"; "" when ok
};

// GET `url` and store the body at `path`, replacing what was there. The file is written only for
// an HTTP 200 reply with a complete, non-empty body within the limits, through a temporary file
// renamed into place: an error page, a cut transfer or a reply that never ends leaves no file.
QCoro::Task<FileDownloadResult> downloadToFile(QString url, QString path, DownloadLimits limits = {});

} // namespace qv
