/*
 * Puts a flash behind what has to be settled first: the tools, then an optional backup of the
 * device, with the user's consent when that backup fails. updateFirmware takes these in order and
 * returns at the first that stops it, so the flash starts last. Its calls report progress and ask
 * the user, and an owner destroyed during the backup or the question ends the update before the
 * flash. The result keeps status, tools, backup and flash apart, and verdict and message read them
 * back for the caller.
 */
#include "firmware/FirmwareUpdate.h"

#include "catalog/ModelCatalog.h"
#include "firmware/PreFlashBackup.h"
#include "i18n/Translations.h"

#include <QPointer>

namespace qv {

QString phaseMessageKey(UpdatePhase phase)
{
    switch (phase) {
    case UpdatePhase::Backup:
        return QStringLiteral("firm.phaseBackup");
    case UpdatePhase::BootLoader:
        return QStringLiteral("firm.phaseBootLoader");
    case UpdatePhase::Writing:
        return QStringLiteral("firm.phaseWriting");
    case UpdatePhase::Verifying:
        return QStringLiteral("firm.phaseVerifying");
    case UpdatePhase::ComingBack:
        return QStringLiteral("firm.phaseComingBack");
    }
    return QString();
}

QCoro::Task<UpdaterReadiness> prepareFlashTools(QString modelId, std::function<void(int attempt)> onDownload)
{
    const QList<FlashTool> needed = neededTools(flashToolFor(modelId));
    co_return co_await prepareUpdaterTools(updaterFolder(), std::move(onDownload), needed);
}

FirmwareUpdateResult::Verdict FirmwareUpdateResult::verdict() const
{
    // The status decides alone unless it is FlashFailed; then the flash result does. UnknownModel
    // and OtherDevice are Refused because no tool was run for them, while NotBack or ToolFailed is
    // Failed.
    switch (status) {
    case Status::Completed:
        return Verdict::Done;
    case Status::ToolsNotRunnable:
        return Verdict::Refused;
    case Status::ToolsMissing:
    case Status::BackupFailed:
    case Status::Stopped:
        return Verdict::Failed;
    case Status::FlashFailed:
        break;
    }
    switch (flash.result) {
    case FlashOutcome::Result::Completed:
        return Verdict::Done;
    case FlashOutcome::Result::UnknownModel:
    case FlashOutcome::Result::OtherDevice:
        return Verdict::Refused;
    default:
        return Verdict::Failed;
    }
}

QString FirmwareUpdateResult::message() const
{
    switch (status) {
    case Status::ToolsNotRunnable:
        return updaterNotRunnableLine();
    case Status::ToolsMissing:
        return Translations::text(QStringLiteral("firm.updaterMissing"), tools.missing.join(QStringLiteral(", ")));
    case Status::BackupFailed:
    case Status::Stopped:
        return backup.message;
    case Status::Completed:
    case Status::FlashFailed:
        break;
    }
    return Translations::text(flash.messageKey(), flash.deviceVersion);
}

std::optional<FirmwareUpdateResult> refuseUnlessToolsReady(const QString &modelId, const UpdaterReadiness &tools)
{
    const FlashTool tool = flashToolFor(modelId);
    // A model without a tool is not refused here; updateFirmware tests for that itself before it
    // calls this.
    if (tool == FlashTool::None || !tools.program(tool).path.isEmpty())
        return std::nullopt;
    FirmwareUpdateResult refusal;
    refusal.tools = tools;
    // A tool that is there but cannot run here is refused as such, never started.
    refusal.status = tools.notRunnable.isEmpty() ? FirmwareUpdateResult::Status::ToolsMissing
                                                 : FirmwareUpdateResult::Status::ToolsNotRunnable;
    return refusal;
}

namespace {

// The backup before flashing; a child of `owner` when there is one.
QCoro::Task<BackupResult> backUp(const ModelDescription &model, QString portName, FirmwareUpdateCalls calls)
{
    // Destroying the owner also destroys the backup while it is awaited, so the guard is checked
    // before deleteLater. Without an owner the backup has no parent, and that deleteLater is what
    // frees it.
    auto *backup = new DeviceBackup(model, portName, calls.owner);
    const QPointer<DeviceBackup> guard(backup);
    if (calls.backupProgress)
        QObject::connect(backup, &DeviceBackup::progress, backup, calls.backupProgress);
    const BackupResult result = co_await backUpBeforeFlash(backup, model);
    if (guard)
        guard->deleteLater();
    co_return result;
}

} // namespace

QCoro::Task<FirmwareUpdateResult> updateFirmware(FirmwareUpdateRequest request, FirmwareUpdateCalls calls)
{
    FirmwareUpdateResult result;
    result.tools = request.tools;
    const ModelDescription *model = ModelCatalog::find(request.flash.modelId);
    const FlashTool tool = flashToolFor(request.flash.modelId);
    if (!model || tool == FlashTool::None)
        co_return result; // FlashFailed with UnknownModel: nothing runs
    if (const std::optional<FirmwareUpdateResult> refusal = refuseUnlessToolsReady(model->id, request.tools))
        co_return *refusal;

    const QPointer<QObject> owner(calls.owner);
    // A null QPointer cannot tell an owner that died from one never given, so it is noted here
    // whether there was one.
    const bool owned = calls.owner != nullptr;
    // Holds calls by reference. The copies inside onProgress and onStep stay valid because calls
    // lives in this coroutine's frame, which lasts until the flash has been awaited.
    const auto tell = [&calls](UpdatePhase phase, int percent) {
        if (calls.progress)
            calls.progress(phase, percent);
    };

    if (request.backupFirst) {
        // -1 goes with the phases that have no percentage to show.
        tell(UpdatePhase::Backup, -1);
        result.backup = co_await backUp(*model, request.flash.portName, calls);
        if (owned && !owner) {
            result.status = FirmwareUpdateResult::Status::Stopped;
            co_return result;
        }
        if (result.backup.status == BackupResult::Status::OtherDevice) {
            // Another model on the port: its board is not this model's to flash, backup or not.
            result.flash.result = FlashOutcome::Result::OtherDevice;
            // The status stays FlashFailed, so verdict looks at OtherDevice and gives Refused.
            result.flash.answeredModel = result.backup.answeredModel;
            co_return result;
        }
        if (result.backup.ok()) {
            if (calls.backedUp)
                calls.backedUp(result.backup);
        } else {
            // Without a backup the channels may be lost: only the user's yes goes on.
            bool goOn = false;
            // With no callback to ask, goOn stays false and the update ends as BackupFailed.
            if (calls.flashWithoutBackup)
                goOn = co_await calls.flashWithoutBackup(result.backup.message);
            if (owned && !owner) {
                result.status = FirmwareUpdateResult::Status::Stopped;
                co_return result;
            }
            if (!goOn) {
                result.status = FirmwareUpdateResult::Status::BackupFailed;
                co_return result;
            }
            result.withoutBackup = true;
        }
    }

    FlashRequest flash = request.flash;
    // Replaces any program the request carried. The tools check above made sure of a path, so
    // flashFirmware does not fall back to the updater folder.
    flash.program = request.tools.program(tool);
    const auto onProgress = [tell, tool](int percent) {
        const FlashPhasePercent phase = flashPhaseFor(tool, percent);
        tell(phase.phase == FlashPhase::Writing ? UpdatePhase::Writing : UpdatePhase::Verifying, phase.percent);
    };
    // These names have to match what flashFirmware passes to onStep; a name not listed here is
    // ignored.
    const auto onStep = [tell](QString step) {
        if (step == QLatin1String("search"))
            tell(UpdatePhase::BootLoader, -1);
        else if (step == QLatin1String("flash"))
            tell(UpdatePhase::Writing, 0);
        else if (step == QLatin1String("comeback"))
            tell(UpdatePhase::ComingBack, -1);
    };
    result.flash = co_await flashFirmware(flash, onProgress, onStep);
    // NotBack and OtherVersion become FlashFailed as well, although the tool itself succeeded.
    result.status = result.flash.result == FlashOutcome::Result::Completed ? FirmwareUpdateResult::Status::Completed
                                                                           : FirmwareUpdateResult::Status::FlashFailed;
    co_return result;
}

} // namespace qv
