#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// The small file that makes a folder a whole-device backup: which device it came from and
// which channels it holds. Each channel's configuration sits beside it as a preset file named
// by channelFileName().
//
//   {"format": 1, "model": "qv-kiro", "variant": "std", "firmwareVersion": 30,
//    "date": "2026-12-15T21:44:37Z", "keyboard": 1, "channels": ["A", "B"]}
//
// "keyboard" is the layout index the key labels of the preset files belong to; Ravo also keeps
// "releaseWait". Both are device-wide, so they live here rather than in a channel's file, as do
// "deviceValues": the other device-wide cells that no preset holds (Kiro's and Morv's LED
// condition and colours), as params values, e.g. {"led": 1, "ledA": 1, "ledB": 0}. Backups made
// before it was kept have none.
struct BackupManifest
{
    static inline const QString FileName = QStringLiteral("manifest.json");
    static constexpr int Format = 1;

    QString modelId;
    QString variant;
    int firmwareVersion = 0;
    QDateTime date;
    int keyboard = 0;
    std::optional<int> releaseWait;
    QMap<QString, int> deviceValues;
    QStringList channels;

    static QString channelFileName(const QString &channelText);

    QByteArray toJson() const;
    // Nothing when the text is not a manifest of this format (not JSON, a field missing or of
    // the wrong type, no channel).
    static std::optional<BackupManifest> fromJson(const QByteArray &json);
};

} // namespace qv
