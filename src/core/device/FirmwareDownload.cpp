#include "device/FirmwareDownload.h"

#include "catalog/ModelCatalog.h"

#include "platform/BuildSettings.h"
#include "platform/ConsoleLine.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace qv {

QString latestFirmwareFileName(const QString &modelId, int latestVersion)
{
    const ModelDescription *model = ModelCatalog::byId(modelId);
    return model ? model->firmwareFileName(latestVersion) : QStringLiteral("bin");
}

QString firmwareFolder(const QString &modelId)
{
    return currentFolderPath() + QStringLiteral("/firmware/") + modelId;
}

bool isSafeModelId(const QString &modelId)
{
    // Also no backslash and no control character: the id comes from the device and names a
    // folder on any platform.
    for (const QChar c : modelId) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return isSingleEntryName(modelId) && !modelId.contains(QLatin1Char('\\'));
}

QCoro::Task<QString> downloadLatestFirmware(QString modelId, int latestVersion, DownloadLimits limits)
{
    if (modelId == QLatin1String("N/A"))
        co_return QString();
    if (!isSafeModelId(modelId)) {
        printLine(QStringLiteral("firmware download skipped: unusable model id \"%1\"").arg(QString::fromLatin1(QUrl::toPercentEncoding(modelId))));
        co_return QString();
    }
    const QString fileName = latestFirmwareFileName(modelId, latestVersion);

    // The id comes from the device: escaped, so that "?" or "#" in it cannot change the request.
    QUrl url(BuildSettings::vendorBaseUrl() + QStringLiteral("/product/") + QString::fromLatin1(QUrl::toPercentEncoding(modelId))
             + QStringLiteral("/firmware/") + fileName);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("{http}"));
    url.setQuery(query);

    const QString folder = firmwareFolder(modelId);
    const bool folderExisted = QDir(folder).exists();
    if (!QDir().mkpath(folder)) {
        printLine(QStringLiteral("firmware download failed: cannot make %1").arg(folder));
        co_return QString();
    }
    const QString path = folder + QLatin1Char('/') + fileName;
    const QString target = url.toString(QUrl::FullyEncoded);
    const FileDownloadResult result = co_await downloadToFile(target, path, limits);
    if (!result.ok) {
        printLine(QStringLiteral("firmware download failed: %1 (%2)").arg(target, result.error));
        // A failed download leaves nothing behind, not even the folder it made.
        if (!folderExisted)
            QDir().rmdir(folder);
        co_return QString();
    }
    co_return path;
}

} // namespace qv
