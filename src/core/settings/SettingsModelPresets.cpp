// Preset files of SettingsModel: listing, save, save as, delete and load.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"

#include "platform/Delay.h"
#include "platform/UserFiles.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "settings/AssignmentText.h"
#include "catalog/MemoryMap.h"
#include "catalog/ParamDescription.h"
#include "settings/BackupStore.h"
#include "settings/ChannelDiff.h"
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
        keyLines.append({slot, keyAssignment(slot).assignment});
    QList<QPair<QString, int>> paramLines;
    for (const QString &key : m_model.presetOrder)
        paramLines.append({key, param(key)});
    return PresetFile::compose(m_model.id, keyLines, paramLines);
}

ChannelConfig SettingsModel::shownConfig() const
{
    return ChannelConfig::fromRead(m_model, channelText(), keyTexts(), params(), param(QStringLiteral("keyboard")));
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

    // What the load would change, asked before anything is written. A preset of another model
    // goes on to the load, which refuses it with its own message.
    const PresetFile preset = PresetFile::parse(content);
    if (m_prompts && preset.isFor(m_model.id)) {
        setBusy(false);
        const QList<ChannelChanges> changes{{QString(), false, channelDifferences(shownConfig(), ChannelConfig::fromPreset(m_model, preset))}};
        const bool go = co_await m_prompts->confirmChanges(SettingsTexts::text(QStringLiteral("diff.confirmPreset"), name), changes);
        if (!self || !go)
            co_return false;
    }

    const bool loaded = co_await loadPreset(preset);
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
    m_notTaken.clear();
    setBusy(true);
    if (!file.isFor(m_model.id)) {
        failureUpdate(SettingsTexts::foreignPreset(m_model.family == AddressFamily::FourDigit));
        setBusy(false);
        co_return false;
    }
    const WriteOperation operation(this);
    co_return co_await loadChannel(std::move(file), LoadFor::Preset);
}

QCoro::Task<bool> SettingsModel::loadChannel(PresetFile file, LoadFor purpose)
{
    QPointer<SettingsModel> self(this);
    const bool presetLoad = purpose == LoadFor::Preset;
    // Only what differs from the device is written: compared with the screen's own read of the
    // channel, or with a read made now where there is none. That one read is the snapshot's too.
    // After a failed read the device is not asked again here: the whole write's prepare
    // command finds out at once whether it answers.
    if ((m_onlyDifferences || (m_snapshots && presetLoad)) && !m_portLost && !m_disconnected && !m_readFailed
        && !shownRead()) {
        const QMap<QString, QString> shownKeys = keyTexts();
        const QMap<QString, int> shownParams = params();
        const ChannelReadResult read = co_await m_reader->changeChannel(channelText());
        if (!self)
            co_return false;
        // Nothing to compare with: the screen keeps what it showed, and the whole write goes.
        if (!read.ok()) {
            m_reader->setKeyTexts(shownKeys);
            m_reader->setParams(shownParams);
        }
        Q_EMIT changed();
    }
    // The step starts from what the device held: the read above, where one was made. An undo
    // or redo records nothing (m_replaying).
    const HistoryRecord record(this, true);
    // What the channel held before, kept where History can bring it back: from the read above,
    // never from another one (a device that failed it is not asked again). An undo's former
    // configuration is in the history already.
    if (presetLoad) {
        co_await keepSnapshot(SnapshotStore::Action::PresetLoad, false);
        if (!self)
            co_return false;
    }
    if (m_onlyDifferences && !m_portLost && !m_reader->cells().isEmpty()) {
        const PresetWrite differences = co_await writePreset(file, true, purpose);
        if (!self)
            co_return false;
        if (differences != PresetWrite::ReadBackDiffers)
            co_return differences == PresetWrite::Loaded;
        // The device does not hold what was meant (firmware that needs the whole sequence, a
        // channel reset by the prepare command): the whole channel goes as it always did.
    }
    co_return co_await writePreset(file, false, purpose) == PresetWrite::Loaded;
}

QString SettingsModel::loadFailure(LoadFor purpose, const QString &cause)
{
    switch (purpose) {
    case LoadFor::Undo:
        return text("main2.undoFailed") + QLatin1Char('\n') + cause;
    case LoadFor::Redo:
        return text("main2.redoFailed") + QLatin1Char('\n') + cause;
    case LoadFor::Preset:
        break;
    }
    return cause;
}

bool SettingsModel::paramHeld(const QString &key, int value) const
{
    const ParamDescription *param = m_model.parameter(key);
    const std::optional<int> cell = m_model.memoryMap().paramCell(channel(), key);
    if (!param || !cell)
        return false;
    std::optional<int> written;
    if (param->isNotSet(value)) {
        written = value;
    } else if (const std::optional<QVariant> shown = param->controlValue(value)) {
        if (const std::optional<ParamValue> encoded = param->encode(*shown))
            written = encoded->written;
    }
    const QMap<int, int> &held = m_reader->cells();
    const auto it = held.constFind(*cell);
    return written && it != held.constEnd() && *it == *written;
}

QCoro::Task<bool> SettingsModel::prepareOnce(bool &prepared, LoadFor purpose)
{
    if (prepared)
        co_return true;
    QPointer<SettingsModel> self(this);
    const QString port = m_portName;
    if (!m_portLost && co_await confirmDevice() && self)
        prepared = co_await SerialWritePrepare(0, port);
    if (!self)
        co_return false;
    if (!prepared) {
        m_portLost = m_portLost || lastPortError(port).isFinal();
        // Another device, or a busy port, has its own message already; a device that does not
        // answer is named as one that did not take the prepare command.
        if (!m_deviceRefused || m_refusedUnanswered)
            failureUpdate(loadFailure(purpose, text("main2.readError")));
        setBusy(false);
    }
    co_return prepared;
}

QCoro::Task<SettingsModel::PresetWrite> SettingsModel::writePreset(PresetFile file, bool onlyDifferences, LoadFor purpose)
{
    QPointer<SettingsModel> self(this);
    // The whole write prepares the device first; a write of differences only before its first
    // cell, so a device that holds the preset already gets nothing.
    bool prepared = false;
    if (!onlyDifferences && (!co_await prepareOnce(prepared, purpose) || !self))
        co_return PresetWrite::NotLoaded;

    // Skipped: what the preset cannot give (a missing line, a label or number this model does
    // not take). Failed: a write the device did not take; those decide the outcome.
    // Each key line and each parameter is one step of the progress.
    QStringList skipped;
    QStringList failed;
    QMap<QString, QString> meant; // the assignments the device should hold, for the read-back
    QStringList keysWritten;
    int paramsSent = 0;
    const int slotCount = m_model.slotCount();
    // What a cut-off load names as planned: every key line it can write, or those that differ.
    int plannedKeys = 0;
    for (int slot = 0; slot < slotCount; ++slot) {
        const QString &slotName = m_model.functions.at(slot);
        const std::optional<QString> assignment = file.assignment(slot);
        if (assignment && assignmentRefusal(slotName, *assignment).isEmpty()
            && (!onlyDifferences || !differingKeyCells(slotName, *assignment).isEmpty()))
            ++plannedKeys;
    }
    int stepsDone = 0;
    int total = slotCount + int(presetParamWrites({}).size());
    Q_EMIT progress(stepsDone, total);
    for (int slot = 0; slot < slotCount && !writesStopped(); ++slot) {
        const QString &slotName = m_model.functions.at(slot);
        const std::optional<QString> assignment = file.assignment(slot);
        if (!assignment || !assignmentRefusal(slotName, *assignment).isEmpty()) {
            skipped.append(slotName);
        } else if (onlyDifferences && differingKeyCells(slotName, *assignment).isEmpty()) {
            storeKey({slotName, *assignment});
            meant.insert(slotName, *assignment);
        } else {
            if (!co_await prepareOnce(prepared, purpose) || !self)
                co_return PresetWrite::NotLoaded;
            const bool written = co_await updateKeyCells(slotName, *assignment, false, onlyDifferences);
            if (!self)
                co_return PresetWrite::NotLoaded;
            if (!written) {
                failed.append(slotName);
            } else {
                meant.insert(slotName, *assignment);
                keysWritten.append(slotName);
            }
        }
        Q_EMIT progress(++stepsDone, total);
    }
    // The whole write's keys take effect with the parameters' own "complete;", since it writes
    // them all; a write of differences may write no parameter, so its keys get their own.
    if (onlyDifferences && !keysWritten.isEmpty() && !writesStopped() && !m_model.completeAfterEveryKey) {
        const bool completed = co_await sendComplete();
        if (!self)
            co_return PresetWrite::NotLoaded;
        if (!completed) {
            for (const QString &slotName : std::as_const(keysWritten))
                meant.remove(slotName);
            failed += keysWritten;
        }
    }

    takePresetParams(file, skipped);
    const QStringList writes = presetParamWrites(skipped);
    total = slotCount + int(writes.size());
    QStringList writtenParams; // written now, or held already by a write of differences
    const int plannedParams = int(std::count_if(writes.cbegin(), writes.cend(), [&](const QString &key) {
        return !onlyDifferences || !paramHeld(key, param(key));
    }));
    for (const QString &key : writes) {
        if (writesStopped())
            break;
        if (onlyDifferences && paramHeld(key, param(key))) {
            writtenParams.append(key);
            Q_EMIT progress(++stepsDone, total);
            continue;
        }
        if (!co_await prepareOnce(prepared, purpose) || !self)
            co_return PresetWrite::NotLoaded;
        const bool written = co_await writeStored(key, param(key));
        if (!self)
            co_return PresetWrite::NotLoaded;
        if (written) {
            writtenParams.append(key);
            ++paramsSent;
        } else {
            failed.append(key);
        }
        Q_EMIT progress(++stepsDone, total);
        co_await waitMs(PresetParamPauseMs);
        if (!self)
            co_return PresetWrite::NotLoaded;
    }

    // What the device now holds is read back, so a write that did not take is never reported
    // as loaded.
    ChannelCheck check;
    if (!writesStopped()) {
        check = co_await verifyChannel(meant, writtenParams);
        if (!self)
            co_return PresetWrite::NotLoaded;
    }
    // Every write went out and the device answered, yet holds something else: not a fault of
    // the link, so the whole write may still bring it where it should be.
    if (onlyDifferences && failed.isEmpty() && !writesStopped() && check.read && !check.notTaken.isEmpty())
        co_return PresetWrite::ReadBackDiffers;
    m_notTaken = skipped + failed + check.notTaken;
    m_notTaken.removeDuplicates();

    const bool cutOff = m_portLost;
    const bool complete = failed.isEmpty() && !writesStopped() && check.ok();
    const bool loaded = complete && skipped.isEmpty();
    // A load that skipped lines is not "loaded": the outcome is said once, the same way the
    // return value and qvtool's exit status say it. An undo or redo that took says nothing (the
    // screen shows it); one that did not opens with its own line.
    QString done;
    if (purpose != LoadFor::Preset)
        done = loaded ? QString() : text(purpose == LoadFor::Undo ? "main2.undoFailed" : "main2.redoFailed");
    else
        done = !complete ? text("main2.writeError")
                         : (skipped.isEmpty() ? text(prepared ? "main2.presetLoaded" : "main2.presetAlreadyHeld")
                                              : text("main2.presetLoadedInPart"));
    if (cutOff)
        done += QLatin1Char('\n') + writtenSoFar(int(keysWritten.size()) + paramsSent, plannedKeys + plannedParams);
    if (!skipped.isEmpty())
        done += QLatin1Char('\n') + SettingsTexts::text(QStringLiteral("main2.presetSkipped"), skipped.join(QStringLiteral(", ")));
    if (!writesStopped() && !check.ok())
        done += QLatin1Char('\n') + checkMessage(check);
    // The screen holds the preset's values now, not the device's: show what the device took.
    if (!complete) {
        co_await readBackShownChannel();
        if (!self)
            co_return PresetWrite::NotLoaded;
    }
    if (!loaded)
        failureUpdate(done);
    else if (!done.isEmpty())
        textUpdate(done);
    setBusy(false);
    co_return loaded ? PresetWrite::Loaded : PresetWrite::NotLoaded;
}

} // namespace qv
