/*
 * Reads its environment overrides anew on each call and falls back to build macros or Qt's
 * standard location; the two link functions take no override.
 */
#include "platform/BuildSettings.h"

#include <QStandardPaths>

namespace qv::BuildSettings {

QString vendorBaseUrl()
{
    QString url = qEnvironmentVariable("QV_VENDOR_BASE_URL");
    if (url.isEmpty())
        url = QStringLiteral(QV_DEFAULT_VENDOR_BASE_URL);
    // Loops because several slashes may trail: "base//" becomes "base".
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString youtubeUrl()
{
    return QStringLiteral(QV_YOUTUBE_URL);
}

QString twitterUrl()
{
    return QStringLiteral(QV_TWITTER_URL);
}

QString documentsDir()
{
    const QString overridden = qEnvironmentVariable("QV_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QStringList extraPorts()
{
    // Empty parts are dropped, so an unset variable gives an empty list.
    return qEnvironmentVariable("QV_EXTRA_PORTS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace qv::BuildSettings
