#include "firmware/UpdaterTools.h"

#include "platform/ArchiveExtract.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLine.h"
#include "platform/FileDownload.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace qv {

QStringList updaterToolNames()
{
    return {QStringLiteral("avrdude"), QStringLiteral("dfu-util"), QStringLiteral("avrdude.conf")};
}

QString updaterFolder()
{
    return currentFolderPath() + QStringLiteral("/updater");
}

QString updaterArchiveUrl()
{
    QUrl url(BuildSettings::vendorBaseUrl() + QStringLiteral("/product/updater/updater.zip"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("{http}"));
    url.setQuery(query);
    return url.toString();
}

QStringList missingUpdaterTools(const QString &folder)
{
    QDir().mkpath(folder);
    const QStringList present = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList missing;
    for (const QString &name : updaterToolNames()) {
        if (!present.contains(name))
            missing << name;
    }
    return missing;
}

QCoro::Task<UpdaterDownloadResult> updaterDownload(QString folder)
{
    UpdaterDownloadResult result;
    QDir().mkpath(folder);
    const QString archive = folder + QStringLiteral("/updater.zip");
    const QString url = updaterArchiveUrl();
    const FileDownloadResult download = co_await downloadToFile(url, archive);
    if (!download.ok) {
        result.error = QStringLiteral("updater download failed: %1 (%2)").arg(download.error, url);
        printLine(result.error);
        co_return result;
    }
    const ArchiveExtraction extraction = extractArchive(archive, folder);
    if (!extraction.ok) {
        result.error = QStringLiteral("updater archive refused: %1").arg(extraction.error);
        printLine(result.error);
        co_return result;
    }
    result.ok = true;
    co_return result;
}

QCoro::Task<UpdaterReadiness> prepareUpdaterTools(QString folder, std::function<void(int attempt)> onDownload)
{
    UpdaterReadiness readiness;
    readiness.missing = missingUpdaterTools(folder);
    while (!readiness.missing.isEmpty() && readiness.downloads < MaxUpdaterDownloads) {
        ++readiness.downloads;
        if (onDownload)
            onDownload(readiness.downloads);
        const UpdaterDownloadResult download = co_await updaterDownload(folder);
        if (!download.ok)
            readiness.lastError = download.error;
        readiness.missing = missingUpdaterTools(folder);
    }
    co_return readiness;
}

} // namespace qv
