// Preset files of SettingsModel: listing, save, save as, delete and load.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"

#include "platform/Delay.h"
#include "platform/UserFiles.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "settings/AssignmentText.h"
#include "settings/BackupStore.h"
#include "settings/PresetFile.h"
#include "settings/PresetStore.h"
#include "settings/SettingsPrompts.h"
#include "settings/SettingsTexts.h"
#include "settings/SnapshotStore.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace qv {

namespace {

// The pause after each parameter a preset load writes.
constexpr int PresetParamPauseMs = 200;

// The order in which a load writes the parameters it read; each model writes those of its
// preset lines that it lets the user change (Tarn's rotation only ever comes from a preset).
const QStringList &presetWriteOrder()
{
    static const QStringList order{
        QStringLiteral("senseFwd"), QStringLiteral("senseLeft"), QStringLiteral("senseBwd"), QStringLiteral("senseRight"),
        QStringLiteral("mouseVel"), QStringLiteral("stickMode"), QStringLiteral("rotation"), QStringLiteral("wheelVel"),
        QStringLiteral("mode"),     QStringLiteral("ledR"),      QStringLiteral("ledG"),     QStringLiteral("ledB"),
    };
    return order;
}

QString text(const char *key)
{
    return SettingsTexts::text(QString::fromLatin1(key));
}

// The save's failure with its cause on a second line.
QString presetSaveFailure(const FileWrite &written)
{
    return text("main2.presetSaveFailed") + QLatin1Char('\n') + written.cause();
}

} // namespace

QString SettingsModel::composePreset() const
{
    QList<QPair<QString, QString>> keyLines;
    for (const QString &slot : m_model.functions)
        keyLines.append({slot, AssignmentText::ofKeyText(keyTexts().value(slot))});
    QList<QPair<QString, int>> paramLines;
    for (const QString &key : m_model.presetOrder)
        paramLines.append({key, param(key)});
    return PresetFile::compose(m_model.id, keyLines, paramLines);
}

QCoro::Task<void> SettingsModel::loadFiles()
{
    m_presetNames.clear();
    const QString userFolder = co_await getCurrentFolder();
    m_presetFolder = PresetStore::folderFor(userFolder, m_model.id);
    // Backups were once kept among the presets: they move to their own folder, said once (once
    // moved, none is left to move).
    if (const QStringList moved = BackupStore::moveOutOfPresets(userFolder, m_model.id); !moved.isEmpty())
        pathUpdate(SettingsTexts::text(QStringLiteral("backup.movedOut"), BackupStore::folderFor(userFolder, m_model.id)), false);
    m_presetNames = PresetStore(m_presetFolder).list();
    Q_EMIT changed();
}

QCoro::Task<bool> SettingsModel::confirmOverwrite(QString name)
{
    // Only a preset file is written over; anything else in the way makes the write fail and say so.
    if (!QFileInfo(PresetStore(m_presetFolder).pathOf(name)).isFile())
        co_return true;
    if (!m_prompts)
        co_return false;
    co_return co_await m_prompts->confirm(SettingsTexts::text(QStringLiteral("main2.confirmOverwrite"), name));
}

QCoro::Task<bool> SettingsModel::savePresetFile()
{
    QPointer<SettingsModel> self(this);
    m_presetFileFailed = false;
    // The channel goes back into the preset it came from, unless another one was picked in the
    // list since.
    const QString origin = originPreset();
    const bool toOrigin = !origin.isEmpty() && m_presetNames.contains(origin) && !m_pickedOtherPreset;
    if (!toOrigin && (m_selectedIndex < 0 || m_selectedIndex >= m_presetNames.size())) {
        failureUpdate(text("main2.errFileSelect"));
        co_return false;
    }
    // What a failed or cut-short read left is not the device's configuration.
    if (m_readFailed) {
        failureUpdate(text("main2.readError"));
        co_return false;
    }
    const QString target = toOrigin ? origin : m_presetNames.at(m_selectedIndex);
    if (!co_await confirmOverwrite(target) || !self)
        co_return false;
    if (const FileWrite written = PresetStore(m_presetFolder).write(target, composePreset()); !written) {
        m_presetFileFailed = true;
        failureUpdate(presetSaveFailure(written));
        co_return false;
    }
    setOrigin(target);
    textUpdate(text("main2.presetSaved"));
    co_await loadFiles();
    co_return true;
}

QCoro::Task<bool> SettingsModel::saveAsPresetFile()
{
    QPointer<SettingsModel> self(this);
    m_presetFileFailed = false;
    if (!m_prompts)
        co_return false;
    if (m_readFailed) {
        failureUpdate(text("main2.readError"));
        co_return false;
    }
    const std::optional<QString> name = co_await m_prompts->askName(text("main2.inputFileName"));
    // The name dialog answers "" for Cancel: an empty answer stops without a word.
    if (!self || !name || name->isEmpty())
        co_return false;
    // A typed name must stay inside the preset folder.
    if (!PresetStore::isSafeName(*name)) {
        failureUpdate(text("main2.presetNameInvalid"));
        co_return false;
    }
    if (m_presetFolder.isEmpty())
        m_presetFolder = PresetStore::folderFor(co_await getCurrentFolder(), m_model.id);
    if (!co_await confirmOverwrite(*name) || !self)
        co_return false;
    if (const FileWrite written = PresetStore(m_presetFolder).write(*name, composePreset()); !written) {
        m_presetFileFailed = true;
        failureUpdate(presetSaveFailure(written));
        co_return false;
    }
    setOrigin(*name);
    textUpdate(text("main2.presetSaved"));
    co_await loadFiles();
    co_return true;
}

QCoro::Task<bool> SettingsModel::deletePresetFile()
{
    QPointer<SettingsModel> self(this);
    if (m_selectedIndex < 0 || m_selectedIndex >= m_presetNames.size()) {
        failureUpdate(text("main2.errFileSelect"));
        co_return false;
    }
    if (!m_prompts)
        co_return false;
    const QString name = m_presetNames.at(m_selectedIndex);
    const bool confirmed = co_await m_prompts->confirm(text("dialogDelete"));
    if (!self || !confirmed)
        co_return false;
    if (!PresetStore(m_presetFolder).remove(name)) {
        failureUpdate(text("main2.presetDeleteFailed"));
        co_await loadFiles();
        co_return false;
    }
    m_presetNames.removeAll(name);
    // Channels that came from it now come from no file.
    for (auto it = m_origins.begin(); it != m_origins.end();)
        it = it->name == name ? m_origins.erase(it) : std::next(it);
    if (m_presetNames.isEmpty())
        m_selectedIndex = -1;
    else if (m_selectedIndex >= m_presetNames.size())
        m_selectedIndex = int(m_presetNames.size()) - 1;
    textUpdate(text("main2.presetDeleted"));
    co_await loadFiles();
    co_return true;
}

// Takes the parameter lines into params. A value that is not a number, or one its control cannot
// take (an index outside its choice list, a speed or colour out of range), is left as it was and
// named in `skipped`; a missing line reads as 0.
bool SettingsModel::takePresetParams(const PresetFile &file, QStringList &skipped)
{
    const int slotCount = m_model.slotCount();
    for (int position = 0; position < m_model.presetOrder.size(); ++position) {
        const QString &key = m_model.presetOrder.at(position);
        const PresetFile::ParamValue read = file.parameter(slotCount, position);
        const ParamDescription *param = m_model.parameter(key);
        if (read.state == PresetFile::ValueState::NotANumber
            || (param && !param->acceptsStored(read.value) && !param->isNotSet(read.value))) {
            skipped.append(key);
            continue;
        }
        setParam(key, read.value);
    }
    Q_EMIT changed();
    return skipped.isEmpty();
}

// The parameters a load writes, in order: the model's preset lines that it lets the user change
// (those with a parameter description), less those the file could not give.
QStringList SettingsModel::presetParamWrites(const QStringList &skipped) const
{
    QStringList keys;
    for (const QString &key : presetWriteOrder()) {
        if (!m_model.presetOrder.contains(key) || skipped.contains(key))
            continue;
        if (!m_model.parameter(key))
            continue;
        keys.append(key);
    }
    return keys;
}

// A preset value goes the way the control's own value would; one not set goes as it is.
QCoro::Task<bool> SettingsModel::writeStored(QString key, int value)
{
    const ParamDescription *param = m_model.parameter(key);
    if (param && param->isNotSet(value) && param->shownOn(channel()) && !param->selectsChannel) {
        const ParamValue asItIs{value, value};
        co_return co_await writeParam(key, asItIs);
    }
    const std::optional<QVariant> shown = param ? param->controlValue(value) : std::nullopt;
    if (!shown)
        co_return false;
    // Written directly rather than through a slider's latest-value writer, so a failed write counts.
    if (param->latestValueOnly) {
        const std::optional<ParamValue> encoded = param->encode(*shown);
        if (!encoded)
            co_return false;
        co_return co_await writeParam(key, *encoded);
    }
    co_return co_await change(key, *shown);
}

QCoro::Task<bool> SettingsModel::readPresetFile()
{
    QPointer<SettingsModel> self(this);
    if (m_selectedIndex < 0 || m_selectedIndex >= m_presetNames.size()) {
        failureUpdate(text("main2.errFileSelect"));
        co_return false;
    }
    setBusy(true);
    const QString name = m_presetNames.at(m_selectedIndex);
    QString content;
    bool readable = true;
    try {
        content = co_await ReadFile(PresetStore(m_presetFolder).pathOf(name));
    } catch (const FileReadError &) {
        readable = false;
    }
    if (!self)
        co_return false;
    if (!readable) {
        failureUpdate(text("main2.presetReadFailed"));
        setBusy(false);
        co_return false;
    }

    const bool loaded = co_await loadPreset(PresetFile::parse(content));
    if (!self)
        co_return false;
    // The channel now is that preset: later changes show as changes to it.
    if (loaded) {
        setOrigin(name);
        Q_EMIT changed();
    }
    co_return loaded;
}

QCoro::Task<bool> SettingsModel::loadPreset(PresetFile file)
{
    QPointer<SettingsModel> self(this);
    m_notTaken.clear();
    setBusy(true);
    if (!file.isFor(m_model.id)) {
        failureUpdate(SettingsTexts::foreignPreset(m_model.family == AddressFamily::FourDigit));
        setBusy(false);
        co_return false;
    }
    const WriteOperation operation(this);
    const HistoryRecord record(this);
    co_await keepSnapshot(SnapshotStore::Action::PresetLoad);
    if (!self)
        co_return false;
    const QString port = m_portName;
    bool prepared = false;
    if (!m_portLost && co_await confirmDevice() && self)
        prepared = co_await SerialWritePrepare(0, port);
    if (!self)
        co_return false;
    if (!prepared) {
        m_portLost = m_portLost || lastPortError(port).isFinal();
        // Another device, or a busy port, has its own message already; a device that does not
        // answer is named as one that did not take the prepare command.
        if (!m_deviceRefused || m_refusedUnanswered)
            failureUpdate(text("main2.readError"));
        setBusy(false);
        co_return false;
    }

    // Skipped: what the preset cannot give (a missing line, a label or number this model does
    // not take). Failed: a write the device did not take; those decide the outcome.
    // Each key line and each parameter is one step of the progress.
    QStringList skipped;
    QStringList failed;
    QMap<QString, QString> meant; // the assignments written, for the read-back
    const int slotCount = m_model.slotCount();
    int stepsDone = 0;
    int total = slotCount + int(presetParamWrites({}).size());
    Q_EMIT progress(stepsDone, total);
    for (int slot = 0; slot < slotCount && !writesStopped(); ++slot) {
        const QString &slotName = m_model.functions.at(slot);
        const std::optional<QString> assignment = file.assignment(slot);
        if (!assignment || !assignmentRefusal(slotName, *assignment).isEmpty()) {
            skipped.append(slotName);
        } else {
            const bool written = co_await updateKey(slotName, *assignment, false);
            if (!self)
                co_return false;
            if (!written)
                failed.append(slotName);
            else
                meant.insert(slotName, *assignment);
        }
        Q_EMIT progress(++stepsDone, total);
    }

    takePresetParams(file, skipped);
    const QStringList writes = presetParamWrites(skipped);
    total = slotCount + int(writes.size());
    QStringList writtenParams;
    for (const QString &key : writes) {
        if (writesStopped())
            break;
        const bool written = co_await writeStored(key, param(key));
        if (!self)
            co_return false;
        if (written)
            writtenParams.append(key);
        else
            failed.append(key);
        Q_EMIT progress(++stepsDone, total);
        co_await waitMs(PresetParamPauseMs);
        if (!self)
            co_return false;
    }

    // What the device now holds is read back, so a write that did not take is never reported
    // as loaded.
    ChannelCheck check;
    if (!writesStopped()) {
        check = co_await verifyChannel(meant, writtenParams);
        if (!self)
            co_return false;
    }
    m_notTaken = skipped + failed + check.notTaken;
    m_notTaken.removeDuplicates();

    const bool cutOff = m_portLost;
    const bool complete = failed.isEmpty() && !writesStopped() && check.ok();
    // A load that skipped lines is not "loaded": the outcome is said once, the same way the
    // return value and qvtool's exit status say it.
    QString done = !complete ? text("main2.writeError")
                             : (skipped.isEmpty() ? text("main2.presetLoaded") : text("main2.presetLoadedInPart"));
    if (cutOff) {
        const int planned = slotCount - int(std::count_if(skipped.cbegin(), skipped.cend(), [this](const QString &key) {
                                return m_model.slotIndex(key) >= 0;
                            })) + int(writes.size());
        done += QLatin1Char('\n') + writtenSoFar(int(meant.size() + writtenParams.size()), planned);
    }
    if (!skipped.isEmpty())
        done += QLatin1Char('\n') + SettingsTexts::text(QStringLiteral("main2.presetSkipped"), skipped.join(QStringLiteral(", ")));
    if (!writesStopped() && !check.ok())
        done += QLatin1Char('\n') + checkMessage(check);
    // The screen holds the preset's values now, not the device's: show what the device took.
    if (!complete) {
        co_await readBackShownChannel();
        if (!self)
            co_return false;
    }
    if (complete && skipped.isEmpty())
        textUpdate(done);
    else
        failureUpdate(done);
    setBusy(false);
    co_return complete && skipped.isEmpty();
}

} // namespace qv
