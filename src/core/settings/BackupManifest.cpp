/*
 * Turns a backup's manifest into JSON text and back. Writing leaves out the optional fields that
 * have no value. Reading gives nothing at the first check that fails, so a caller gets no
 * half-filled manifest. The format number must match exactly, so raising it makes the existing
 * backups unreadable unless the reader learns to take both.
 */
#include "settings/BackupManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

// Channel "A" gives "channel-A", without an extension. Changing this breaks the link to the files
// of existing backups.
QString BackupManifest::channelFileName(const QString &channelText)
{
    return QStringLiteral("channel-") + channelText;
}

QByteArray BackupManifest::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), Format);
    object.insert(QStringLiteral("model"), modelId);
    object.insert(QStringLiteral("variant"), variant);
    object.insert(QStringLiteral("firmwareVersion"), firmwareVersion);
    // Stored in UTC and in whole seconds, so a time zone change does not disturb the order of
    // backups, but milliseconds are lost.
    object.insert(QStringLiteral("date"), date.toUTC().toString(Qt::ISODate));
    object.insert(QStringLiteral("keyboard"), keyboard);
    // Left out when unset, so that a reader can tell "not kept" from a stored 0.
    if (releaseWait)
        object.insert(QStringLiteral("releaseWait"), *releaseWait);
    if (!deviceValues.isEmpty()) {
        QJsonObject values;
        for (auto it = deviceValues.begin(); it != deviceValues.end(); ++it)
            values.insert(it.key(), it.value());
        object.insert(QStringLiteral("deviceValues"), values);
    }
    object.insert(QStringLiteral("channels"), QJsonArray::fromStringList(channels));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<BackupManifest> BackupManifest::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // toInt() gives 0 for a number that is a fraction or does not fit an int, so 30.5 is compared
    // with 0 and refused, while 30.0 passes. A plain 0 passes as well.
    auto isInt = [&](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isDouble() && value.toDouble() == double(value.toInt());
    };
    // A missing format, or one that is no number, reads as 0 and so fails the comparison too.
    if (object.value(QLatin1String("format")).toInt() != Format || !object.value(QLatin1String("model")).isString()
        || !isInt("firmwareVersion") || !isInt("keyboard") || !object.value(QLatin1String("channels")).isArray())
        return std::nullopt;

    BackupManifest manifest;
    manifest.modelId = object.value(QLatin1String("model")).toString();
    manifest.variant = object.value(QLatin1String("variant")).toString();
    manifest.firmwareVersion = object.value(QLatin1String("firmwareVersion")).toInt();
    manifest.date = QDateTime::fromString(object.value(QLatin1String("date")).toString(), Qt::ISODate);
    manifest.keyboard = object.value(QLatin1String("keyboard")).toInt();
    // Absent is fine, but a value that is present must be a whole number; even a null refuses the
    // manifest.
    if (object.contains(QLatin1String("releaseWait"))) {
        if (!isInt("releaseWait"))
            return std::nullopt;
        manifest.releaseWait = object.value(QLatin1String("releaseWait")).toInt();
    }
    if (object.contains(QLatin1String("deviceValues"))) {
        const QJsonValue values = object.value(QLatin1String("deviceValues"));
        if (!values.isObject())
            return std::nullopt;
        const QJsonObject valueObject = values.toObject();
        for (auto it = valueObject.begin(); it != valueObject.end(); ++it) {
            // The same whole-number test as isInt(). One bad value refuses the whole manifest
            // rather than dropping a cell silently.
            if (!it.value().isDouble() || it.value().toDouble() != double(it.value().toInt()))
                return std::nullopt;
            manifest.deviceValues.insert(it.key(), it.value().toInt());
        }
    }
    // The order is kept, because ChannelConfig::fromBackup() takes a channel and its preset text
    // by the same index.
    for (const QJsonValue &channel : object.value(QLatin1String("channels")).toArray()) {
        if (!channel.isString() || channel.toString().isEmpty())
            return std::nullopt;
        manifest.channels.append(channel.toString());
    }
    // An empty array passes the type check above, so it is refused here.
    if (manifest.channels.isEmpty())
        return std::nullopt;
    return manifest;
}

} // namespace qv
