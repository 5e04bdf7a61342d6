#pragma once

#include "platform/FileDownload.h"

namespace qv::net {

// downloadToFile's transfer (FileDownload.h).
QCoro::Task<FileDownloadResult> transferToFile(QString url, QString path, DownloadLimits limits);

} // namespace qv::net
