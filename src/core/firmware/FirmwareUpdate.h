#pragma once

#include "firmware/FirmwareFlash.h"
#include "firmware/UpdaterTools.h"
#include "settings/DeviceBackup.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace qv {

// The whole firmware update as the firmware screen and `qvtool flash` run it, decided once here:
// which tools (the system's, else the updater folder's, fetched a bounded number of times),
// every channel saved before the device is touched, what happens when that backup fails (the
// user is asked; no answer is no), the flash, and the device's version afterwards.
//
//     const UpdaterReadiness tools = co_await prepareFlashTools(modelId, onDownload);
//     FirmwareUpdateRequest request{flashRequest, tools};
//     const FirmwareUpdateResult result = co_await updateFirmware(request, calls);
//     show(result.message());

// Where an update is, for the busy overlay and qvtool's progress lines.
enum class UpdatePhase { Backup, BootLoader, Writing, Verifying, ComingBack };
// The catalogue entry that names a phase ("firm.phaseWriting").
QString phaseMessageKey(UpdatePhase phase);

// The tools `modelId`'s update runs: prepareUpdaterTools for the ones its flashing tool needs.
QCoro::Task<UpdaterReadiness> prepareFlashTools(QString modelId, std::function<void(int attempt)> onDownload = {});

struct FirmwareUpdateRequest
{
    FlashRequest flash;     // port, model, image, boot port; its program comes from `tools`
    UpdaterReadiness tools; // prepareFlashTools' answer
    bool backupFirst = true; // off only on the user's word (qvtool's --no-backup)
};

// What an update asks of whoever runs it, and tells it. Unset members ask nothing and tell nothing.
struct FirmwareUpdateCalls
{
    // The backup before flashing failed for `reason` (one line): true flashes anyway. Unset: no.
    std::function<QCoro::Task<bool>(QString reason)> flashWithoutBackup;
    // The phase changed or moved on; `percent` is the tool's own percentage of it (-1: no bar).
    std::function<void(UpdatePhase phase, int percent)> progress;
    // `done` of `total` channels saved.
    std::function<void(int done, int total)> backupProgress;
    // Every channel is saved, in `backup.folder`; the device is flashed next.
    std::function<void(const BackupResult &backup)> backedUp;
    // When set, the backup is its child, so that its going (a closed screen) stops the backup at
    // its next step, and the update stops before flashing once it is gone.
    QObject *owner = nullptr;
};

struct FirmwareUpdateResult
{
    enum class Status {
        Completed,        // flashed, and the device answered with the image's version
        ToolsMissing,     // the model's flashing tool is not here: nothing was touched
        ToolsNotRunnable, // the updater folder's tool cannot run on this system: nothing was touched
        BackupFailed,     // the backup failed and the update did not go on without it: nothing flashed
        Stopped,          // the owner went away before the flash
        FlashFailed,      // see `flash.result`
    };
    // How it ends for the user: done; the device or its tools failed; refused before anything
    // was written (qvtool's exit statuses 0, 1 and 2).
    enum class Verdict { Done, Failed, Refused };

    Status status = Status::FlashFailed;
    UpdaterReadiness tools;
    BackupResult backup;      // the saved backup (its folder), or why none was saved
    bool withoutBackup = false; // the backup failed and the user chose to flash anyway
    FlashOutcome flash;       // what the flash did (UnknownModel when it never started)

    Verdict verdict() const;
    // In the current language: the flash's result with the version the device answered, the
    // backup's failure, or why the tools cannot run.
    QString message() const;
};

// Refuses before anything is asked or touched when the model's tool is not ready; nothing when
// it is. The screen asks this before its question, `updateFirmware` again before it starts.
std::optional<FirmwareUpdateResult> refuseUnlessToolsReady(const QString &modelId, const UpdaterReadiness &tools);

QCoro::Task<FirmwareUpdateResult> updateFirmware(FirmwareUpdateRequest request, FirmwareUpdateCalls calls = {});

} // namespace qv
