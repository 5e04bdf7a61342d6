#pragma once

#include "common/BaseFrame.h"
#include "firmware/BootPortSearch.h"
#include "firmware/FlashCommand.h"
#include "firmware/FlashToolRun.h"
#include "firmware/FirmwareFlash.h"
#include "firmware/UpdaterTools.h"

#include <QCoroTask>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;

namespace qv {

class ColorButton;
class MessageLine;
class OverlayLoading;
class TN;

// The firmware update screen. On opening it finds the model's flashing tool: the system's own
// when installed, otherwise the updater folder's (downloading the vendor's archive, a bounded
// number of times, and refusing tools that cannot run here); it names the tool, its version and
// where it comes from, and lists the model's firmware folder. Update writes the chosen image with avrdude (after restarting the board into
// its boot loader and finding the boot loader's port) or dfu-util, shows the tool's progress,
// and reports the tool's real outcome; on a failure the tool's last lines stay on screen.
// Opened with the device's port name and model id; everything else it finds itself.
//
// Update stays off while the model's tools are missing, and asks before flashing, naming the
// device, the firmware it runs and the image. The busy overlay names the phase (backup, boot
// loader, writing, verifying, coming back) over the tool's own percentage. The result - the
// version the device answered with after the flash, and the tool's last lines - stays on screen.
class FirmUpdate : public BaseFrame
{
    Q_OBJECT
public:
    FirmUpdate(const QString &portName, const QString &modelId, QWidget *parent = nullptr);

    QString portName() const { return m_portName; }
    QString modelId() const { return m_modelId; }
    bool isBusy() const { return m_busy; }
    bool isDownloadingUpdater() const { return m_downloadingUpdater; }
    QStringList missingTools() const { return m_missingTools; }
    // Updater folder tools that cannot run on this system (never started).
    QStringList notRunnableTools() const { return m_notRunnable; }
    // The tool Update runs (no path until the check found one) and the line that names it.
    FlashProgram flashProgram() const { return m_program; }
    QString toolLine() const { return m_toolLine; }
    QString bootPort() const { return m_bootPort; }
    const QStringList &firmwareFiles() const { return m_firmwareFiles; }
    int selectedIndex() const { return m_selectedIndex; }
    QString message() const;
    int progressPercent() const { return m_percent; }
    // What the busy overlay names as going on now ("" when nothing).
    QString progressStep() const;
    // The firmware version the device runs, as its opener knew it ("" unknown); an update
    // replaces it with the version the device answered with afterwards.
    void setDeviceVersion(const QString &version) { m_deviceVersion = version; }
    QString deviceVersion() const { return m_deviceVersion; }
    // The line that tells how the last update ended ("" before any).
    QString resultLine() const;

    // Tests replace the port list and the touch, and shorten the tool's time limit.
    void setBootPortSeams(BootPortSeams seams) { m_seams = std::move(seams); }
    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }
    // How long the device may take to answer its version after the flash.
    void setComeBackMs(int ms) { m_comeBackMs = ms; }
    // Whether Update saves every channel first (on unless turned off, as qvtool's --no-backup).
    void setBackupBeforeFlash(bool on) { m_backupBeforeFlash = on; }
    // The backup the last successful update left; "" when none.
    QString backupFolder() const { return m_backupFolder; }

Q_SIGNALS:
    // The busy overlay's phase line and bar changed (percent below 0: no bar).
    void progressShown(const QString &step, int percent);

public:
    QCoro::Task<void> updaterCheck();
    void loadFiles();
    QCoro::Task<void> update();
    // Writes the backup taken before the last update back into the device.
    QCoro::Task<void> restoreBackup();
    // At least MessageLine::ShownMs on screen; a failure in the error colour.
    void textUpdate(const QString &text, int seconds, bool failure = false);

protected:
    void retranslate() override;

private:
    QWidget *buildBody();
    void refresh();
    void setBusy(bool busy);
    void showProgress(int percent);
    void showStep(const QString &key);
    QString confirmationText(const QString &image) const;
    // The backup before flashing failed for `reason`: asks whether to flash anyway.
    QCoro::Task<bool> askFlashWithoutBackup(QString reason);

    QString m_portName;
    QString m_modelId;
    bool m_busy = false;
    bool m_downloadingUpdater = false;
    QStringList m_missingTools;
    QStringList m_notRunnable;
    FlashProgram m_program;
    UpdaterReadiness m_tools; // what the update runs, as the check on opening found it
    ToolVersion m_toolVersion;
    QString m_toolLine;
    QString m_bootPort;
    QStringList m_firmwareFiles;
    int m_selectedIndex = -1;
    int m_percent = -1;
    QStringList m_toolLines;
    BootPortSeams m_seams;
    int m_timeLimitMs = FlashTimeLimitMs;
    int m_comeBackMs = FlashComeBackMs;
    bool m_backupBeforeFlash = true;
    QString m_backupFolder; // the backup offered for loading back
    QCoro::Task<void> m_check;
    QString m_deviceVersion;
    QString m_resultKey; // the catalogue entry of the result line, with the device's version
    QString m_resultVersion;

    MessageLine *m_message = nullptr;
    OverlayLoading *m_overlay = nullptr;
    QWidget *m_main = nullptr;
    TN *m_downloading = nullptr;
    TN *m_missing = nullptr;
    TN *m_missingFolder = nullptr;
    TN *m_notRunnableLine = nullptr;
    TN *m_toolInfo = nullptr;
    TN *m_heading = nullptr;
    TN *m_instruction = nullptr;
    QListWidget *m_list = nullptr;
    TN *m_messageLabel = nullptr;
    TN *m_outputHeading = nullptr;
    QPlainTextEdit *m_output = nullptr;
    TN *m_backupNote = nullptr;
    ColorButton *m_restore = nullptr;
    ColorButton *m_update = nullptr;
    class DeviceGoneNotice *m_gone = nullptr;
    TN *m_updateOff = nullptr;
    TN *m_result = nullptr;
    ColorButton *m_backHome = nullptr;
};

} // namespace qv
