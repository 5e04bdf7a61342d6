/*
 * Runs a firmware update from one screen: it gets the flashing tools ready, lists the images, asks
 * for confirmation, hands backup and flashing to updateFirmware(), and afterwards offers to
 * restore the backup. The work is done in coroutines that change members and then call refresh(),
 * which works out from those members what is visible and enabled. retranslate() composes the texts
 * again from the same members. m_busy keeps an update and a restore from overlapping. The screen
 * can be closed during a wait, so each coroutine holds a QPointer to it and tests that before
 * touching a member again.
 */
#include "firmware/FirmUpdate.h"

#include "common/AppFont.h"
#include "catalog/ModelCatalog.h"
#include "common/ColorButton.h"
#include "common/DialogUtilsGeneral.h"
#include "common/MessageText.h"
#include "common/OverlayLoading.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "device/FirmwareDownload.h"
#include "common/DeviceGoneNotice.h"
#include "device/DevicePresence.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/UpdaterTools.h"
#include "i18n/Translations.h"
#include "settings/DeviceBackup.h"
#include "settings/MessageLine.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

namespace {

const QColor updateRed{0xE5, 0x48, 0x48};
constexpr int ListSize = 300;

// Made without a parent; the layout it is added to hands it to the widget that layout belongs to.
ColorButton *actionButton(const QString &objectName, const QColor &color)
{
    auto *button = new ColorButton(QString(), color);
    button->setObjectName(objectName);
    button->setFixedSize(160, 44);
    button->setTextSize(15);
    return button;
}

} // namespace

FirmUpdate::FirmUpdate(const QString &portName, const QString &modelId, QWidget *parent)
    : BaseFrame(parent)
    , m_portName(portName)
    , m_modelId(modelId)
    , m_message(new MessageLine(this))
{
    setObjectName(QStringLiteral("firmUpdateScreen"));
    // The order counts: the buttons have to exist before guard() takes them, and the overlay
    // before updaterCheck(), whose download callback reaches it through setBusy().
    setContent(buildBody());
    m_gone = DeviceGoneNotice::addTo(this, portName, modelId);
    m_gone->guard(m_update);
    m_gone->guard(m_restore);
    // Over the body only: the title bar's back control stays usable during a long download.
    m_overlay = new OverlayLoading(scrollArea());
    retranslate();
    // Both start at once; neither waits for the other.
    m_check = updaterCheck();
    // Ends in refresh(), so the widgets have their right visibility even while the tool check is
    // still waiting.
    loadFiles();
}

QString FirmUpdate::message() const
{
    return m_message->text();
}

// Creates the widgets and wires them up; most texts come from retranslate() and the visibility
// from refresh(). What is not the download line sits inside m_main, so a single call hides the
// rest of the screen while the tools are fetched.
QWidget *FirmUpdate::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("firmUpdate"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(40, 28, 40, 28);
    column->setSpacing(0);

    m_downloading = new TN(QString(), 16, QFont::Medium, Theme::nearBlack, body);
    m_downloading->setObjectName(QStringLiteral("updaterDownloading"));
    column->addWidget(m_downloading);

    m_main = new QWidget(body);
    auto *main = new QVBoxLayout(m_main);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    column->addWidget(m_main);
    column->addStretch(1);

    m_missing = new TN(QString(), 14, QFont::Medium, Theme::errorRed, m_main);
    m_missing->setObjectName(QStringLiteral("updaterMissing"));
    m_missing->setWordWrap(true);
    main->addWidget(m_missing);
    // Where the tools belong, for a user who fetches them by hand.
    m_missingFolder = new TN(updaterFolder(), 13, QFont::Normal, Theme::mutedText, m_main);
    m_missingFolder->setObjectName(QStringLiteral("updaterFolder"));
    m_missingFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(m_missingFolder);
    m_notRunnableLine = new TN(QString(), 14, QFont::Medium, Theme::errorRed, m_main);
    m_notRunnableLine->setObjectName(QStringLiteral("updaterNotRunnable"));
    m_notRunnableLine->setWordWrap(true);
    m_notRunnableLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(m_notRunnableLine);
    main->addSpacing(12);

    m_heading = new TN(QString(), 18, QFont::DemiBold, Theme::nearBlack, m_main);
    main->addWidget(m_heading);
    main->addSpacing(6);
    m_instruction = new TN(QString(), 14, QFont::Normal, Theme::mutedText, m_main);
    m_instruction->setWordWrap(true);
    main->addWidget(m_instruction);
    main->addSpacing(6);
    // Which program will write the image, so a user can tell the system's from the vendor's.
    m_toolInfo = new TN(QString(), 13, QFont::Normal, Theme::mutedText, m_main);
    m_toolInfo->setObjectName(QStringLiteral("flashToolInfo"));
    m_toolInfo->setWordWrap(true);
    m_toolInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(m_toolInfo);
    main->addSpacing(12);

    m_list = new QListWidget(m_main);
    m_list->setObjectName(QStringLiteral("firmwareList"));
    m_list->setFixedSize(ListSize, ListSize);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFont(AppFont::font(14));
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid %1; border-radius: 6px; }"
                                         "QListWidget::item { padding: 6px 8px; color: %2; }"
                                         "QListWidget::item:selected { background: %3; color: white; }")
                              .arg(Theme::divider.name(), Theme::nearBlack.name(), Theme::lightBlue.name()));
    main->addWidget(m_list);
    main->addSpacing(12);

    m_messageLabel = makeMessageText(15, 2, m_main, m_message);
    main->addWidget(m_messageLabel);
    main->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    m_update = actionButton(QStringLiteral("updateButton"), updateRed);
    m_backHome = actionButton(QStringLiteral("backHomeButton"), Theme::cancelGrey);
    buttons->addWidget(m_update);
    buttons->addWidget(m_backHome);
    // Why Update is off, beside it.
    m_updateOff = new TN(QString(), 13, QFont::Normal, Theme::mutedText, m_main);
    m_updateOff->setObjectName(QStringLiteral("updateOffReason"));
    m_updateOff->setWordWrap(true);
    buttons->addWidget(m_updateOff);
    buttons->addStretch(1);
    main->addLayout(buttons);
    main->addSpacing(20);

    auto *backupRow = new QHBoxLayout;
    backupRow->setSpacing(16);
    m_backupNote = new TN(QString(), 13, QFont::Normal, Theme::nearBlack, m_main);
    m_backupNote->setObjectName(QStringLiteral("backupNote"));
    m_backupNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_restore = actionButton(QStringLiteral("restoreBackupButton"), Theme::panelBlue);
    m_restore->setFixedWidth(200);
    backupRow->addWidget(m_backupNote, 1);
    backupRow->addWidget(m_restore, 0, Qt::AlignTop);
    main->addLayout(backupRow);
    main->addSpacing(12);

    m_result = new TN(QString(), 14, QFont::Medium, Theme::nearBlack, m_main);
    m_result->setObjectName(QStringLiteral("updateResult"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(m_result);
    main->addSpacing(6);

    m_outputHeading = new TN(QString(), 14, QFont::DemiBold, Theme::nearBlack, m_main);
    main->addWidget(m_outputHeading);
    main->addSpacing(6);
    m_output = new QPlainTextEdit(m_main);
    m_output->setObjectName(QStringLiteral("toolOutput"));
    m_output->setReadOnly(true);
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_output->setFixedSize(600, 160);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(12);
    m_output->setFont(mono);
    m_output->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: 1px solid %1; border-radius: 6px; }")
                                .arg(Theme::divider.name()));
    main->addWidget(m_output);

    // Rows and m_firmwareFiles have the same order, so the row serves as index into that list; -1
    // stands for no selection.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_selectedIndex = row; });
    // The returned Task is dropped on purpose: a QCoro coroutine runs on without it, and the click
    // handler returns at the first wait.
    connect(m_update, &QPushButton::clicked, this, [this] { update(); });
    connect(m_backHome, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { restoreBackup(); });
    return body;
}

void FirmUpdate::retranslate()
{
    setTitle(Translations::text(QStringLiteral("firm.title")));
    m_downloading->setText(Translations::text(QStringLiteral("firm.updaterDownloading")));
    m_missing->setText(Translations::text(QStringLiteral("firm.updaterMissing"), m_missingTools.join(QStringLiteral(", "))));
    m_heading->setText(Translations::text(QStringLiteral("firm.files")));
    m_instruction->setText(Translations::text(QStringLiteral("firm.instruction")));
    m_outputHeading->setText(Translations::text(QStringLiteral("firm.toolOutput")));
    m_output->setAccessibleName(m_outputHeading->text());
    m_list->setAccessibleName(Translations::text(QStringLiteral("firm.files")));
    m_update->setLabel(Translations::text(QStringLiteral("firm.update")));
    m_backHome->setLabel(Translations::text(QStringLiteral("backHome")));
    m_restore->setLabel(Translations::text(QStringLiteral("firm.restoreBackup")));
    m_backupNote->setText(Translations::text(QStringLiteral("firm.backupSaved"), m_backupFolder));
    m_notRunnableLine->setText(updaterNotRunnableLine());
    // Set before the next line, which copies this text into the button's description.
    m_updateOff->setText(Translations::text(QStringLiteral("firm.updateDisabled")));
    m_update->setAccessibleDescription(m_update->isEnabled() ? QString() : m_updateOff->text());
    m_result->setText(resultLine());
    // Without a program there is no tool to name, and the line stays as updaterCheck() left it.
    if (!m_program.path.isEmpty())
        m_toolLine = flashToolLine(flashToolFor(m_modelId), m_program, m_toolVersion);
    m_toolInfo->setText(m_toolLine);
}

// Derives the screen from the members and changes none of them, so it can be called after any
// change and as often as needed. It copies the text of m_updateOff, so retranslate() has to have
// run before the first call.
void FirmUpdate::refresh()
{
    m_downloading->setVisible(m_downloadingUpdater);
    m_main->setVisible(!m_downloadingUpdater);
    m_missing->setVisible(!m_missingTools.isEmpty());
    m_missingFolder->setVisible(!m_missingTools.isEmpty());
    m_missing->setText(Translations::text(QStringLiteral("firm.updaterMissing"), m_missingTools.join(QStringLiteral(", "))));
    m_notRunnableLine->setVisible(!m_notRunnable.isEmpty());
    m_toolInfo->setVisible(!m_toolLine.isEmpty());
    m_toolInfo->setText(m_toolLine);
    m_backupNote->setVisible(!m_backupFolder.isEmpty());
    m_backupNote->setText(Translations::text(QStringLiteral("firm.backupSaved"), m_backupFolder));
    m_restore->setVisible(!m_backupFolder.isEmpty());
    // Nothing can be written while a tool this model needs is missing.
    const bool toolsReady = !m_downloadingUpdater && m_missingTools.isEmpty();
    // ... nor while the device is away (its notice keeps the button off until it is back).
    m_update->setEnabled(toolsReady && !(m_gone && m_gone->deviceAway()));
    // These two explain missing tools only. With the tools ready and the device away, the button
    // is off but no reason stands beside it; the notice held in m_gone speaks for that case.
    m_update->setAccessibleDescription(toolsReady ? QString() : m_updateOff->text());
    m_updateOff->setVisible(!toolsReady);
    m_result->setVisible(!m_resultKey.isEmpty());
    m_result->setText(resultLine());
    m_outputHeading->setVisible(!m_toolLines.isEmpty());
    m_output->setVisible(!m_toolLines.isEmpty());
    m_output->setPlainText(m_toolLines.join(QLatin1Char('\n')));
}

// Sets the flag and the overlay together. update() sets m_busy alone while its question is open,
// as there is no work to show yet.
void FirmUpdate::setBusy(bool busy)
{
    m_busy = busy;
    m_overlay->setLoading(busy);
}

// The percentage is kept so that showStep() can send it along with a new step; update() resets it
// to -1 before a run.
void FirmUpdate::showProgress(int percent)
{
    m_percent = percent;
    m_overlay->setPercent(percent);
    Q_EMIT progressShown(progressStep(), percent);
}

// An empty key clears the step. The signal carries the last known percentage, as this call brings
// none of its own.
void FirmUpdate::showStep(const QString &key)
{
    m_overlay->setStep(key.isEmpty() ? QString() : Translations::text(key));
    Q_EMIT progressShown(progressStep(), m_percent);
}

QString FirmUpdate::progressStep() const
{
    return m_overlay->step();
}

QString FirmUpdate::resultLine() const
{
    return m_resultKey.isEmpty() ? QString() : Translations::text(m_resultKey, m_resultVersion);
}

// For a model named X on port P the device reads "QV-X (P)"; a model the catalogue does not have
// is shown by its id. An empty m_deviceVersion gives the text for an unknown version, and update()
// fills it in from what a flash reports.
QString FirmUpdate::confirmationText(const QString &image) const
{
    const ModelDescription *model = ModelCatalog::find(m_modelId);
    const QString device = (model ? QStringLiteral("QV-") + model->name : m_modelId) + QStringLiteral(" (") + m_portName
                           + QLatin1Char(')');
    const QString current = m_deviceVersion.isEmpty() ? Translations::text(QStringLiteral("firm.versionUnknown"))
                                                      : m_deviceVersion;
    return QStringList{Translations::text(QStringLiteral("firm.confirmDevice"), device),
                       Translations::text(QStringLiteral("firm.confirmCurrent"), current),
                       Translations::text(QStringLiteral("firm.confirmNew"), image),
                       Translations::text(QStringLiteral("firm.confirmAsk"))}
        .join(QLatin1Char('\n'));
}

void FirmUpdate::textUpdate(const QString &text, int seconds, bool failure)
{
    // ShownMs is the least time a message stays: a caller's 5 seconds become 5000 ms and count
    // only if that is longer. The cast gives std::max two values of one type.
    m_message->show(text, std::max(seconds * 1000, int(MessageLine::ShownMs)),
                    failure ? MessageLine::Tone::Failure : MessageLine::Tone::Calm);
}

void FirmUpdate::loadFiles()
{
    const QString folder = firmwareFolder(m_modelId);
    // Does nothing to a folder that is already there; on a first visit it gives the user a place
    // to put images in.
    QDir().mkpath(folder);
    // Every entry, sub-folders and hidden ones too, in the order the folder gives them.
    m_firmwareFiles = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Unsorted);
    // After a reload an old row could point at another file, so the user has to select again.
    m_selectedIndex = -1;
    m_list->clear();
    m_list->addItems(m_firmwareFiles);
    refresh();
}

// Runs in two stages: first whether the tools are there, then which version the program has. The
// screen is refreshed after each, so the Update button need not wait for the version.
QCoro::Task<void> FirmUpdate::updaterCheck()
{
    QPointer<FirmUpdate> self(this);
    // Puts the screen into its download state. It may be called repeatedly, and is not the place
    // where the state ends: that happens after the wait below. The number it gets is not shown.
    const auto onDownload = [self](int) {
        if (!self)
            return;
        self->m_downloadingUpdater = true;
        self->setBusy(true);
        self->refresh();
    };
    const FlashTool tool = flashToolFor(m_modelId);
    const UpdaterReadiness readiness = co_await prepareFlashTools(m_modelId, onDownload);
    if (!self)
        co_return;
    m_tools = readiness;
    // The busy state is released only if the callback above took it. Otherwise this would clear a
    // flag that belongs to update(), whose question may be open at this moment.
    if (m_downloadingUpdater)
        setBusy(false);
    m_downloadingUpdater = false;
    m_missingTools = readiness.missing;
    m_notRunnable = readiness.notRunnable;
    m_program = readiness.program(tool);
    // Forgets the version and line of an earlier check, so the refresh that follows cannot show
    // them beside a different program.
    m_toolVersion = ToolVersion();
    m_toolLine.clear();
    // No tool for this model, or none found: there is nothing to ask a version of, and refresh()
    // shows what is missing, if anything is.
    if (tool == FlashTool::None || m_program.path.isEmpty()) {
        refresh();
        co_return;
    }
    m_toolLine = flashToolLine(tool, m_program, m_toolVersion);
    refresh();
    // The version comes a moment later; the line names the tool meanwhile.
    const ToolVersion version = co_await askToolVersion(m_program.path, tool);
    if (!self)
        co_return;
    m_toolVersion = version;
    m_toolLine = flashToolLine(tool, m_program, m_toolVersion);
    refresh();
}

// Goes from the checks that can refuse, through the user's confirmation, to the flash, and then
// moves the outcome into members for refresh() to show. Nothing of the last run is cleared before
// the user has agreed, so a refusal leaves its result on the screen.
QCoro::Task<void> FirmUpdate::update()
{
    if (m_busy)
        co_return;
    // With three files the indexes 0 to 2 pass; -1, no selection, and anything past the end get
    // the message.
    if (m_selectedIndex < 0 || m_selectedIndex >= m_firmwareFiles.size()) {
        textUpdate(Translations::text(QStringLiteral("main2.errFileSelect")), 5, true);
        co_return;
    }
    // A tool that cannot run here is never started, and the device is not touched for it.
    if (const std::optional<FirmwareUpdateResult> refusal = refuseUnlessToolsReady(m_modelId, m_tools)) {
        // It names what to install: kept until dismissed, so it can be copied.
        m_message->showUntilDismissed(refusal->message(), MessageLine::Tone::Failure);
        co_return;
    }
    QPointer<FirmUpdate> self(this);
    // A copy, so the image that was confirmed is the one flashed even if the list is reloaded
    // while the question is open.
    const QString image = m_firmwareFiles.at(m_selectedIndex);
    // The busy flag first: a second press while the question is open starts nothing.
    m_busy = true;
    const std::optional<bool> go = co_await DialogUtilsGeneral::showEditingDialog(this, confirmationText(image));
    if (!self)
        co_return;
    // Given back first, so that a no leaves the screen usable. After a yes, setBusy(true) takes it
    // again with no wait in between, so another press cannot get in.
    m_busy = false;
    if (!go.value_or(false))
        co_return;
    setBusy(true);
    // Clears what the last run left, so its output and result do not stand beside the new one.
    // With the backup folder empty the restore button goes too, and restoreBackup() would return
    // at once.
    m_percent = -1;
    m_toolLines.clear();
    m_backupFolder.clear();
    m_resultKey.clear();
    m_message->dismiss();
    refresh();

    FirmwareUpdateRequest request;
    request.flash.portName = m_portName;
    request.flash.modelId = m_modelId;
    request.flash.imagePath = firmwareFolder(m_modelId) + QLatin1Char('/') + image;
    request.flash.updaterFolder = updaterFolder();
    // Remembered from an earlier outcome on this screen; a new attempt after a failed one can make
    // use of it.
    request.flash.earlierBootPort = m_bootPort;
    request.flash.timeLimitMs = m_timeLimitMs;
    request.flash.comeBackMs = m_comeBackMs;
    request.flash.seams = m_seams;
    request.tools = m_tools;
    request.backupFirst = m_backupBeforeFlash;
    FirmwareUpdateCalls calls;
    // Closing the screen stops the backup at its next step, and nothing is flashed then.
    calls.owner = this;
    // The step is shown first because showProgress() reads it back for its signal. A backup counts
    // in steps and not in percent, so its phase just resets the overlay's counter to 0 of 0 and
    // backupProgress moves it from there.
    calls.progress = [self](UpdatePhase phase, int percent) {
        if (!self)
            return;
        self->showStep(phaseMessageKey(phase));
        if (phase == UpdatePhase::Backup)
            self->m_overlay->setProgress(0, 0);
        else
            self->showProgress(percent);
    };
    calls.backupProgress = [self](int done, int total) {
        if (self)
            self->m_overlay->setProgress(done, total);
    };
    // A closed screen answers no, which means no flash. The captured pointer is not used after the
    // inner wait; askFlashWithoutBackup() makes its own test there.
    calls.flashWithoutBackup = [self](QString reason) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->askFlashWithoutBackup(reason);
    };
    // The device leaves and comes back (as the boot loader, then as the keypad) while it is
    // flashed: that is no disconnection, and the boot loader is asked nothing meanwhile.
    m_gone->presence()->setReporting(false);
    const FirmwareUpdateResult result = co_await updateFirmware(request, calls);
    if (!self)
        co_return;
    // Comes before the outcome is looked at, so reporting is on again after a failed flash as
    // well.
    m_gone->presence()->setReporting(true);
    const FlashOutcome &outcome = result.flash;
    // An outcome without a boot port, or further down without a version, leaves the last known
    // value in place.
    if (!outcome.bootPort.isEmpty())
        m_bootPort = outcome.bootPort;
    // Whenever the tool ran, its last lines stay beside the result.
    m_toolLines = outcome.run.lastLines;
    if (!outcome.deviceVersion.isEmpty())
        m_deviceVersion = outcome.deviceVersion;
    // After any other status the result key and the backup folder stay empty from the reset above,
    // so neither a version line nor the restore button appears.
    const bool completed = result.status == FirmwareUpdateResult::Status::Completed;
    if (completed) {
        m_resultKey = QStringLiteral("firm.nowRuns");
        m_resultVersion = outcome.deviceVersion;
        // Once the new firmware runs, the channels can go back in.
        m_backupFolder = result.backup.folder;
    }
    // Done ahead of the return below, so a declined flash also takes the overlay down and gives
    // the buttons back.
    setBusy(false);
    refresh();
    // The user said no to flashing without a backup: nothing happened that needs a result.
    if (result.status == FirmwareUpdateResult::Status::BackupFailed)
        co_return;
    // The result stays until dismissed, beside the tool's last lines.
    m_message->showUntilDismissed(result.message(), completed ? MessageLine::Tone::Calm : MessageLine::Tone::Failure);
}

// Lifts the overlay for the question but leaves m_busy set, because update() is still waiting on
// this answer and a second start must not get in. That is why it calls setLoading() and not
// setBusy().
QCoro::Task<bool> FirmUpdate::askFlashWithoutBackup(QString reason)
{
    QPointer<FirmUpdate> self(this);
    m_overlay->setLoading(false);
    const QString question = Translations::text(QStringLiteral("firm.backupFailedAsk"), reason);
    const std::optional<bool> goOn = co_await DialogUtilsGeneral::showEditingDialog(this, question);
    if (!self)
        co_return false;
    // Put back after a no as well; update() takes it down once updateFirmware() has returned. A
    // dialog closed without an answer counts as no.
    m_overlay->setLoading(true);
    co_return goOn.value_or(false);
}

// Needs the folder that a completed update left and a model the catalogue knows; without either,
// or while busy, it returns without a message.
QCoro::Task<void> FirmUpdate::restoreBackup()
{
    const ModelDescription *model = ModelCatalog::find(m_modelId);
    if (m_busy || m_backupFolder.isEmpty() || !model)
        co_return;
    QPointer<FirmUpdate> self(this);
    setBusy(true);
    // A child of the screen, so closing the screen deletes it along with its progress connection.
    auto *backup = new DeviceBackup(*model, m_portName, this);
    connect(backup, &DeviceBackup::progress, this, [this](int done, int total) { m_overlay->setProgress(done, total); });
    const RestoreResult result = co_await backup->restore(m_backupFolder);
    if (!self)
        co_return;
    // Must stay behind the test of self: if the screen went first, this object went with it. On
    // the normal way it is deleted here, whether the restore succeeded or not.
    backup->deleteLater();
    setBusy(false);
    // m_backupFolder is left as it is, so the button stays and a restore can be repeated.
    textUpdate(result.summary(), 10, !result.ok());
}

} // namespace qv
