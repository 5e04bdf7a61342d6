#pragma once

#include "firmware/FlashCommand.h"
#include "firmware/FlashToolRun.h"
#include "platform/SystemCheck.h"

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

// Whether a file can be started on this computer. The vendor's archive holds builds for another
// system, which fail with "Exec format error" only once started, so this looks at the file itself:
// a script with a "#!" line, or an ELF executable for this machine's architecture, that may be
// executed.
enum class Runnability { Runnable, Missing, NotExecutable, ForeignFormat };
Runnability runnableHere(const QString &path);

// Where the system's own flashing tools are looked for: the folders of QV_FLASH_TOOLS_PATH when it
// is set (":"-separated; set but empty means none), otherwise those of PATH.
QStringList systemToolSearchPath();

// The system's own copy of `tool` on `searchPath`, when one there can run; avrdude comes with
// the avrdude.conf of its installation (<prefix>/etc beside its bin folder, then /etc and
// /usr/local/etc) and is not taken without one. An empty path when there is none.
FlashProgram systemFlashProgram(FlashTool tool, const QStringList &searchPath);

// The tools a model needs, or every tool for FlashTool::None.
QList<FlashTool> neededTools(FlashTool tool);

struct UpdaterReadiness
{
    QStringList missing;     // names the updater folder still lacks after the last check
    QStringList notRunnable; // names the updater folder holds that cannot run here
    int downloads = 0;       // downloads started
    QString lastError;       // the last download's failure, "" if none failed
    FlashProgram avrdude;    // what will run for each tool; no path when it is not ready
    FlashProgram dfuUtil;
    bool ready() const { return missing.isEmpty() && notRunnable.isEmpty(); }
    FlashProgram program(FlashTool tool) const { return tool == FlashTool::DfuUtil ? dfuUtil : avrdude; }
};

// The bounded check–download cycle for the `needed` tools. A tool the system has (on
// systemToolSearchPath()) is taken from there and the updater folder is not asked for it. For
// the rest the folder is checked, and while names are missing the archive is downloaded and
// extracted and the folder checked again, at most MaxUpdaterDownloads times; so nothing is
// downloaded while the system has every needed tool. The folder's tools must pass runnableHere:
// the others are named in `notRunnable` and never started. `onDownload` is called before each
// download (the screen shows its "downloading" state then).
QCoro::Task<UpdaterReadiness> prepareUpdaterTools(QString folder, std::function<void(int attempt)> onDownload = {},
                                                  QList<FlashTool> needed = {FlashTool::Avrdude, FlashTool::DfuUtil});

// The one line the firmware screen and `qvtool flash` show about the tool that will run: its
// name, version and path, and whether it is the system's or the updater folder's.
QString flashToolLine(FlashTool tool, const FlashProgram &program, const ToolVersion &version);

// The one line for updater tools that cannot run here, with the fix.
QString updaterNotRunnableLine();

// For `qvtool doctor`: one finding per flashing tool, the one an update would run (the system's,
// else the updater folder's): whether it is there, its version, and whether it runs. A tool that
// is nowhere is a note (only firmware updates need it); one that is there but cannot run is a
// problem. Nothing is downloaded.
QCoro::Task<QList<SystemFinding>> flashToolFindings(QString updaterFolder);

} // namespace qv
