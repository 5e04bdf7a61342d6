#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// "avrdude", "dfu-util", "avrdude.conf": what flashing needs in the updater folder.
QStringList updaterToolNames();
// The user folder + "/updater".
QString updaterFolder();
// The vendor base URL + "/product/updater/updater.zip?q={http}".
QString updaterArchiveUrl();

// Makes `folder` (with its parents), lists it one level and gives the tool names that are not
// there, in the order of updaterToolNames(); exact, case-sensitive names.
QStringList missingUpdaterTools(const QString &folder);

struct UpdaterDownloadResult
{
    bool ok = false;
    QString error; // "" when ok
};

// Fetches the updater archive into `folder` + "/updater.zip" (only a sound, complete HTTP 200 body
// is written) and extracts it there, all or nothing (extractArchive).
QCoro::Task<UpdaterDownloadResult> updaterDownload(QString folder);

// Downloads one check can start before the user is told what is still missing.
inline constexpr int MaxUpdaterDownloads = 3;

struct UpdaterReadiness
{
    QStringList missing; // names still absent after the last check
    int downloads = 0;   // downloads started
    QString lastError;   // the last download's failure, "" if none failed
    bool ready() const { return missing.isEmpty(); }
};

// The bounded check–download cycle: checks the folder, and while names are missing downloads and
// extracts the archive and checks again, at most MaxUpdaterDownloads times. `onDownload` is called
// before each download (the screen shows its "downloading" state then).
QCoro::Task<UpdaterReadiness> prepareUpdaterTools(QString folder, std::function<void(int attempt)> onDownload = {});

} // namespace qv
