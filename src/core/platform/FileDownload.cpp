#include "platform/FileDownload.h"

#include "platform/NetworkAccess.h"

namespace qv {

QCoro::Task<FileDownloadResult> downloadToFile(QString url, QString path, DownloadLimits limits)
{
    const NetworkFunctions *network = networkFunctions();
    if (!network) {
        FileDownloadResult failed;
        failed.error = QStringLiteral("the network module could not be loaded");
        co_return failed;
    }
    co_return co_await network->downloadToFile(url, path, limits);
}

} // namespace qv
