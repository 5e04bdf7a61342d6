#include "device/FirmwareDownload.h"

#include "catalog/ModelCatalog.h"

#include "platform/BuildSettings.h"
#include "platform/ConsoleLine.h"
#include "platform/UserFiles.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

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

QCoro::Task<QString> downloadLatestFirmware(QString modelId, int latestVersion)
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

    // The coroutine resumes inside the reply's finished signal: both objects may only go
    // later, never while that signal is still being sent.
    auto *network = new QNetworkAccessManager;
    QNetworkReply *reply = network->get(QNetworkRequest(url));
    const auto cleanup = qScopeGuard([network] { network->deleteLater(); });
    // A body that never ends, or grows past any real image, is given up.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > MaxFirmwareBytes || total > MaxFirmwareBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QTimer::singleShot(FirmwareDownloadLimitMs, reply, [reply] { reply->abort(); });
    co_await qCoro(reply).waitForFinished();
    if (*tooLarge) {
        printLine(QStringLiteral("firmware download failed: %1 (larger than %2 bytes)").arg(url.toString()).arg(MaxFirmwareBytes));
        co_return QString();
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        printLine(QStringLiteral("firmware download failed: %1 (HTTP %2, %3)")
                      .arg(url.toString(), QString::number(status), reply->errorString()));
        co_return QString();
    }
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        printLine(QStringLiteral("firmware download failed: %1 (empty reply)").arg(url.toString()));
        co_return QString();
    }

    const QString folder = firmwareFolder(modelId);
    if (!QDir().mkpath(folder)) {
        printLine(QStringLiteral("firmware download failed: cannot make %1").arg(folder));
        co_return QString();
    }
    const QString path = folder + QLatin1Char('/') + fileName;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        printLine(QStringLiteral("firmware download failed: cannot write %1: %2").arg(path, file.errorString()));
        co_return QString();
    }
    co_return path;
}

} // namespace qv
