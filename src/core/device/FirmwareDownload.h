#pragma once

#include "platform/FileDownload.h"

#include <QCoroTask>
#include <QString>

namespace qv {

// "QV-Kiro-v31.hex" for ("qv-kiro", 31); "bin" for a model id outside the table.
QString latestFirmwareFileName(const QString &modelId, int latestVersion);

// The model's firmware folder: user folder + "/firmware/" + model id.
QString firmwareFolder(const QString &modelId);

// Whether `modelId` may name a folder below the user folder: the id comes from the device,
// so one holding "/" or being ".." must not lead a file write elsewhere.
bool isSafeModelId(const QString &modelId);

// Well above any real image (the largest are a few hundred kilobytes).
inline constexpr qint64 MaxFirmwareBytes = 16 * 1024 * 1024;
inline constexpr int FirmwareDownloadLimitMs = 120000;

// The firmware download's bounds: a body that never ends, or grows past any real image, is
// given up.
inline DownloadLimits firmwareDownloadLimits()
{
    return DownloadLimits{FirmwareDownloadLimitMs, MaxFirmwareBytes};
}

// Fetches vendor base URL + "/product/" + model id + "/firmware/" + file name (?q={http}) and
// stores it in the model's firmware folder. The image is written only for an HTTP 200 reply
// with a non-empty, complete body within `limits`, through a temporary file renamed into place,
// so an error page, a broken transfer or an endless body never lies there under an image's
// name. Gives the path written, or "" when nothing was written (model "N/A", an unsafe model
// id, any failure); failures show only on the console.
QCoro::Task<QString> downloadLatestFirmware(QString modelId, int latestVersion,
                                            DownloadLimits limits = firmwareDownloadLimits());

} // namespace qv
