#include "settings/DeviceBackup.h"

#include "keys/KeyCatalog.h"
#include "keys/KeyTables.h"
#include "link/PortStatus.h"
#include "settings/AssignmentText.h"
#include "settings/BackupStore.h"
#include "platform/UserFiles.h"
#include "settings/PresetFile.h"
#include "settings/PresetStore.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsTexts.h"
#include "settings/SnapshotStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace qv {

namespace {

QString text(const char *key, const QString &param = QString())
{
    return param.isNull() ? SettingsTexts::text(QString::fromLatin1(key))
                          : SettingsTexts::text(QString::fromLatin1(key), param);
}

const QString KeyboardParam = QStringLiteral("keyboard");
const QString ReleaseWaitParam = QStringLiteral("releaseWait");

// The device-wide cells a dump reports that no preset holds and the settings screen writes
// (Kiro's and Morv's LED condition and colours): the backup keeps them in its manifest.
QStringList sharedCellKeys(const ModelDescription &model)
{
    static const QStringList keptElsewhere{KeyboardParam, ReleaseWaitParam, QStringLiteral("version"), QStringLiteral("channel")};
    QStringList keys;
    for (const DumpParamRule &rule : model.dumpParamRules) {
        const ParamDescription *param = model.parameter(rule.key);
        if (rule.match == DumpParamRule::Match::Address && param && !param->selectsChannel
            && !model.presetOrder.contains(rule.key) && !keptElsewhere.contains(rule.key) && !keys.contains(rule.key))
            keys.append(rule.key);
    }
    return keys;
}

// Reads the channel again and checks that the device holds these params values: the preset
// load's own read-back looks only at what a preset holds.
QCoro::Task<bool> readBack(SettingsModel &settings, QStringList paramKeys)
{
    const QMap<QString, QString> noKeys;
    const SettingsModel::ChannelCheck check = co_await settings.verifyChannel(noKeys, paramKeys);
    co_return check.ok();
}

// A read that brought every slot: a fresh model starts each slot with the empty text, and any
// key line of the dump turns it into "slot : assignment".
bool everySlotRead(const SettingsModel &settings)
{
    for (const QString &slot : settings.model().functions) {
        if (settings.keyTexts().value(slot).isEmpty())
            return false;
    }
    return true;
}

// The lines a preset of this model has, and the shape of each: the model id, "slot :_ text"
// per slot in order, "key :_ number" per parameter in order. Backups are written by this tool,
// so anything else means the file was damaged.
bool isWholePreset(const PresetFile &file, const ModelDescription &model)
{
    const QStringList &lines = file.lines();
    if (lines.size() != 1 + model.slotCount() + model.presetOrder.size() || !file.isFor(model.id))
        return false;
    for (int slot = 0; slot < model.slotCount(); ++slot) {
        if (!lines.at(1 + slot).startsWith(model.functions.at(slot) + PresetFile::Separator))
            return false;
    }
    for (int position = 0; position < model.presetOrder.size(); ++position) {
        const QString &line = lines.at(1 + model.slotCount() + position);
        if (!line.startsWith(model.presetOrder.at(position) + PresetFile::Separator))
            return false;
        if (file.parameter(model.slotCount(), position).state != PresetFile::ValueState::Value)
            return false;
    }
    return true;
}

// Whether every file of a backup reads back as written and the folder passes the restore's own
// check: a backup only counts when it can be restored.
bool readsBack(const QString &folder, const QList<QPair<QString, QByteArray>> &files, const ModelDescription &model)
{
    try {
        for (const auto &[name, bytes] : files) {
            if (readFileText(folder + QLatin1Char('/') + name).toUtf8() != bytes)
                return false;
        }
    } catch (const FileReadError &) {
        return false;
    }
    QString refusal;
    return DeviceBackup::inspect(folder, model, &refusal).has_value();
}

bool channelsFit(const QStringList &channels, const ModelDescription &model, bool someMayMiss)
{
    if (!someMayMiss)
        return channels == model.channels;
    qsizetype next = 0;
    for (const QString &channel : channels) {
        const qsizetype at = model.channels.indexOf(channel, next);
        if (at < 0)
            return false;
        next = at + 1;
    }
    return !channels.isEmpty();
}

} // namespace

QString RestoreResult::summary() const
{
    if (!refusal.isEmpty())
        return refusal;
    QStringList lines;
    if (!restored.isEmpty())
        lines << text("backup.restored", restored.join(QStringLiteral(", ")));
    if (!notRestored.isEmpty())
        lines << text("backup.notRestored", notRestored.join(QStringLiteral(", ")));
    lines << problems;
    return lines.join(QLatin1Char('\n'));
}

QString RestoreResult::headline() const
{
    if (!refusal.isEmpty())
        return refusal;
    QStringList parts;
    if (!restored.isEmpty())
        parts << text("backup.restored", restored.join(QStringLiteral(", ")));
    if (!notRestored.isEmpty())
        parts << text("backup.notRestored", notRestored.join(QStringLiteral(", ")));
    if (deviceGone && !problems.isEmpty())
        parts << problems.last();
    return parts.join(QStringLiteral("; ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

DeviceBackup::DeviceBackup(const ModelDescription &model, QString portName, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_portName(std::move(portName))
{
}

DeviceBackup::~DeviceBackup() = default;

QString DeviceBackup::datedName(const QDateTime &when)
{
    return QStringLiteral("backup-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

QString DeviceBackup::datedFolder(const QString &modelId, const QDateTime &when)
{
    return BackupStore::folderFor(currentFolderPath(), modelId) + QLatin1Char('/') + datedName(when);
}

QStringList DeviceBackup::deviceValueKeys(const ModelDescription &model)
{
    return sharedCellKeys(model);
}

std::optional<BackupContents> DeviceBackup::shownChannel(const SettingsModel &settings, const QString &variant)
{
    if (!everySlotRead(settings))
        return std::nullopt;
    BackupContents contents;
    BackupManifest &manifest = contents.manifest;
    manifest.modelId = settings.modelId();
    manifest.variant = variant;
    manifest.date = QDateTime::currentDateTimeUtc();
    manifest.channels = QStringList{settings.channelText()};
    manifest.firmwareVersion = settings.param(QStringLiteral("version"));
    manifest.keyboard = settings.param(KeyboardParam);
    if (settings.model().singleValues.contains(ReleaseWaitParam))
        manifest.releaseWait = settings.param(ReleaseWaitParam);
    for (const QString &key : sharedCellKeys(settings.model()))
        manifest.deviceValues.insert(key, settings.param(key));
    contents.presetTexts.append(settings.composePreset());
    return contents;
}

QCoro::Task<std::optional<BackupContents>> DeviceBackup::readChannels(QStringList channels, bool reportProgress,
                                                                      QMap<QString, ChannelRead> *reads, QString *failed)
{
    QPointer<DeviceBackup> self(this);
    std::optional<BackupContents> contents;
    const int total = int(channels.size());
    if (reportProgress)
        Q_EMIT progress(0, total);
    for (int index = 0; index < total; ++index) {
        const QString channel = channels.at(index);
        // A fresh model per channel, so no text of another channel can stand in for a slot
        // that the dump left out.
        SettingsModel settings(m_model, m_portName);
        bool read = true;
        if (reads && reads->contains(channel)) {
            settings.takeRead(reads->value(channel));
        } else {
            read = co_await settings.changeChannel(channel);
            if (!self)
                co_return std::nullopt;
            if (const std::optional<ChannelRead> whole = read && reads ? settings.shownRead() : std::nullopt)
                reads->insert(channel, *whole);
        }
        const std::optional<BackupContents> one = read ? shownChannel(settings, m_variant) : std::nullopt;
        if (!one) {
            *failed = channel;
            co_return std::nullopt;
        }
        // The device-wide values are the first channel's read.
        if (!contents) {
            contents = one;
        } else {
            contents->manifest.channels.append(channel);
            contents->presetTexts.append(one->presetTexts);
        }
        if (reportProgress)
            Q_EMIT progress(index + 1, total);
    }
    co_return contents;
}

QCoro::Task<BackupResult> DeviceBackup::backup(QString folder)
{
    QPointer<DeviceBackup> self(this);
    BackupResult result;
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    const QFileInfo info(target);
    if (info.exists() && !(info.isDir() && QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))) {
        result.status = BackupResult::Status::Refused;
        result.message = text("backup.folderExists", target);
        co_return result;
    }

    // One program at a time: nothing may come between the channels' reads. And the device must
    // be this model: another one's channels would be saved as this model's. (A device that does
    // not answer fails at its first read, as before.)
    const DeviceCheck check = co_await checkDevice(m_portName, m_model.id);
    if (!self)
        co_return BackupResult{};
    if (check.outcome == DeviceCheck::Outcome::PortBusy) {
        result.status = BackupResult::Status::ReadFailed;
        result.message = text("main2.portBusy");
        co_return result;
    }
    if (check.outcome == DeviceCheck::Outcome::OtherModel) {
        result.status = BackupResult::Status::OtherDevice;
        result.message = text("main2.deviceChanged");
        result.answeredModel = check.answeredModel;
        co_return result;
    }

    QString failedChannel;
    const std::optional<BackupContents> read = co_await readChannels(m_model.channels, true, nullptr, &failedChannel);
    if (!self)
        co_return BackupResult{};
    if (!read) {
        result.status = BackupResult::Status::ReadFailed;
        result.message = text("backup.readFailed", failedChannel);
        co_return result;
    }
    const BackupManifest &manifest = read->manifest;
    const QStringList &presetTexts = read->presetTexts;
    const int total = int(manifest.channels.size());

    // Everything was read: write it beside the target, read it back, then move it into place in
    // one step. A backup that did not come back whole is no backup (a firmware update relies on it).
    const QString parent = info.absolutePath();
    FileWrite written;
    errno = 0;
    if (!QDir().mkpath(parent))
        written = FileWrite{errno != 0 ? errno : EIO};
    std::optional<QTemporaryDir> staging;
    if (written) {
        errno = 0;
        staging.emplace(parent + QStringLiteral("/.") + info.fileName() + QStringLiteral("-XXXXXX"));
        if (!staging->isValid())
            written = FileWrite{errno != 0 ? errno : EIO};
    }
    QList<QPair<QString, QByteArray>> files;
    for (int index = 0; index < total; ++index)
        files.append({BackupManifest::channelFileName(manifest.channels.at(index)), presetTexts.at(index).toUtf8()});
    files.append({BackupManifest::FileName, manifest.toJson()});
    for (const auto &[name, bytes] : std::as_const(files)) {
        if (!written)
            break;
        written = writeFileWhole(staging->filePath(name), bytes);
    }
    if (written && !readsBack(staging->path(), files, m_model))
        written = FileWrite{EIO};
    if (written && info.exists() && !QDir().rmdir(target)) // the empty folder the caller named
        written = FileWrite{errno != 0 ? errno : EIO};
    if (written && ::rename(QFile::encodeName(staging->path()).constData(), QFile::encodeName(target).constData()) != 0)
        written = FileWrite{errno};
    if (!written) {
        result.status = BackupResult::Status::WriteFailed;
        result.message = text("backup.writeFailed", target) + QLatin1Char(' ') + written.cause();
        co_return result;
    }
    staging->setAutoRemove(false);
    // The staging folder was private to this user; the backup is an ordinary folder.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    result.status = BackupResult::Status::Saved;
    result.folder = target;
    result.message = text("backup.saved", target);
    co_return result;
}

// Every key line names keys of the backup's layout, and modifiers only where the slot has cells
// for them: a preset load would otherwise stop at such a line after writing the ones before it.
bool keysFitLayout(const PresetFile &file, const ModelDescription &model, int layout)
{
    for (int slot = 0; slot < model.slotCount(); ++slot) {
        const std::optional<QString> assignment = file.assignment(slot);
        if (!assignment)
            return false;
        const AssignmentText parts = AssignmentText::split(*assignment);
        for (const QString &label : {parts.label, parts.innerModifier, parts.outerModifier}) {
            if (!KeyCatalog::labelToCode(label, layout, int(model.codeSpace)))
                return false;
        }
        if (parts.hasModifiers() && !model.hasModifierCells(slot))
            return false;
    }
    return true;
}

std::optional<BackupContents> DeviceBackup::inspect(const QString &folder, const ModelDescription &model, QString *refusal,
                                                    const QString &deviceVariant)
{
    const QDir dir(folder);
    const QString manifestPath = dir.filePath(BackupManifest::FileName);
    if (!dir.exists() || !QFileInfo::exists(manifestPath)) {
        *refusal = text("backup.noManifest", folder);
        return std::nullopt;
    }
    // Only regular files are read, without blocking: a FIFO or a device node in a folder from
    // elsewhere must not hold the restore up.
    std::optional<BackupManifest> manifest;
    try {
        manifest = BackupManifest::fromJson(readFileText(manifestPath).toUtf8());
    } catch (const FileReadError &) {
    }
    if (!manifest) {
        *refusal = text("backup.badManifest", folder);
        return std::nullopt;
    }
    if (manifest->modelId != model.id) {
        *refusal = text("backup.otherModel", manifest->modelId);
        return std::nullopt;
    }
    // The channel texts name files, so only the model's own channels, each once, are taken. A
    // backup holds every channel; a snapshot (SnapshotStore) those an operation was about to
    // change, in the model's order.
    if (!channelsFit(manifest->channels, model, QFileInfo::exists(dir.filePath(SnapshotStore::FileName)))) {
        *refusal = text("backup.badManifest", folder);
        return std::nullopt;
    }
    // The variant decides which physical key each slot is: a mirrored build's backup would land
    // on other keys of a normal build. Either side unknown: nothing to compare.
    if (!manifest->variant.isEmpty() && !deviceVariant.isEmpty() && deviceVariant != manifest->variant) {
        *refusal = text("backup.otherVariant", manifest->variant);
        return std::nullopt;
    }
    if (manifest->keyboard < 0 || manifest->keyboard >= arrayKeyboard().size()) {
        *refusal = text("backup.badManifest", folder);
        return std::nullopt;
    }
    const QStringList sharedKeys = sharedCellKeys(model);
    for (auto it = manifest->deviceValues.begin(); it != manifest->deviceValues.end(); ++it) {
        const ParamDescription *param = sharedKeys.contains(it.key()) ? model.parameter(it.key()) : nullptr;
        if (!param || (!param->acceptsStored(it.value()) && !param->isNotSet(it.value()))) {
            *refusal = text("backup.badManifest", folder);
            return std::nullopt;
        }
    }

    BackupContents contents;
    contents.manifest = *manifest;
    for (const QString &channel : manifest->channels) {
        QString presetText;
        try {
            presetText = readFileText(dir.filePath(BackupManifest::channelFileName(channel)));
        } catch (const FileReadError &) {
        }
        const PresetFile preset = PresetFile::parse(presetText);
        if (!isWholePreset(preset, model)) {
            *refusal = text("backup.damagedChannel", channel);
            return std::nullopt;
        }
        if (!keysFitLayout(preset, model, manifest->keyboard)) {
            *refusal = text("backup.unknownKey", channel);
            return std::nullopt;
        }
        contents.presetTexts.append(presetText);
    }
    return contents;
}

QCoro::Task<bool> DeviceBackup::restoreDeviceValues(SettingsModel &settings, BackupManifest manifest)
{
    // The key labels of the files belong to the layout of the backup: set it first.
    if (settings.param(KeyboardParam) != manifest.keyboard) {
        // Fails as well when the channel read after it shows the layout cell kept its value: the
        // labels of the backup would be other keys there, and the read-back would not notice.
        const bool written = co_await settings.keyboardUpdate(KeyboardParam, arrayKeyboard().at(manifest.keyboard));
        if (!written)
            co_return false;
    }
    if (manifest.releaseWait && m_model.hasParam(ReleaseWaitParam) && settings.param(ReleaseWaitParam) != *manifest.releaseWait) {
        const bool written = co_await settings.writeStored(ReleaseWaitParam, *manifest.releaseWait);
        if (!written)
            co_return false;
        const QStringList keys{ReleaseWaitParam};
        co_return co_await readBack(settings, keys);
    }
    co_return true;
}

// The shared cells this channel shows a control for (each LED colour belongs to its channel),
// written where the device holds another value and read back.
QCoro::Task<bool> DeviceBackup::restoreSharedCells(SettingsModel &settings, QMap<QString, int> values)
{
    QPointer<DeviceBackup> self(this);
    QStringList written;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const ParamDescription *param = m_model.parameter(it.key());
        if (!param->shownOn(settings.param(QStringLiteral("channel"))) || settings.param(it.key()) == it.value())
            continue;
        const QString key = it.key();
        const bool done = co_await settings.writeStored(key, it.value());
        if (!self || !done)
            co_return false;
        written.append(key);
    }
    if (written.isEmpty())
        co_return true;
    co_return co_await readBack(settings, written);
}

QCoro::Task<RestoreResult> DeviceBackup::restore(QString folder)
{
    QPointer<DeviceBackup> self(this);
    RestoreResult result;
    const std::optional<BackupContents> contents = inspect(folder, m_model, &result.refusal, m_variant);
    if (!contents)
        co_return result;

    // The device must be the backup's model before anything is written; the lock stays for the
    // whole restore.
    const DeviceCheck check = co_await checkDevice(m_portName, m_model.id);
    if (!self)
        co_return RestoreResult{};
    if (!check.ok()) {
        result.deviceCheck = check.outcome;
        result.answeredModel = check.answeredModel;
        result.refusal = check.outcome == DeviceCheck::Outcome::OtherModel ? text("main2.deviceChanged")
            : check.outcome == DeviceCheck::Outcome::PortBusy               ? text("main2.portBusy")
                                                                            : text("main2.writeError");
        co_return result;
    }

    const QStringList channels = contents->manifest.channels;
    const int total = int(channels.size());
    Q_EMIT progress(0, total);
    // The reads handed over, and those made for the snapshot: each channel's writes compare with
    // its read, so no channel is read twice before it is written.
    QMap<QString, ChannelRead> reads;
    for (const ChannelRead &read : std::as_const(m_reads)) {
        if (channels.contains(read.channelText))
            reads.insert(read.channelText, read);
    }
    // The layout the device holds, once a channel's read or write showed it (-1: none yet).
    int layoutHeld = -1;
    // What the device holds in the channels about to be written is kept first. A device that
    // cannot be read whole is still restored: a restore is how a damaged one is mended.
    if (m_snapshots) {
        QString unread;
        const std::optional<BackupContents> before = co_await readChannels(channels, false, &reads, &unread);
        if (!self)
            co_return RestoreResult{};
        if (before)
            SnapshotStore::take(currentFolderPath(), *before, SnapshotStore::Action::Restore);
    }
    auto notRestored = [&](const QString &channel, const QString &why) {
        result.notRestored.append(channel);
        result.problems.append(text("backup.channelProblem", channel) + QLatin1Char(' ') + QString(why).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    };
    for (int index = 0; index < total; ++index) {
        const QString channel = channels.at(index);
        // A model per channel, as for a backup, so what one channel left (its keys not taken,
        // its message) is never named as another's problem.
        SettingsModel settings(m_model, m_portName);
        // The channel's writes are one operation: one device check (which finds a device
        // swapped in meanwhile).
        const SettingsModel::WriteOperation operation(&settings);
        // Nothing shows this model: the restore's own read-back is the screen's.
        settings.setReadBackAfterFailure(false);
        // The restore kept its own snapshot of every channel before the first.
        settings.setSnapshots(false);
        // Each step runs only while the ones before it went well; the message line then says
        // what stopped this channel. A read made before serves unless an earlier channel's restore
        // changed the layout since: its key texts would be labels of the old one.
        bool done = true;
        bool readGone = false;
        if (const auto read = reads.constFind(channel);
            read != reads.constEnd() && (layoutHeld < 0 || read->params.value(KeyboardParam) == layoutHeld)) {
            settings.takeRead(*read);
        } else {
            done = co_await settings.changeChannel(channel);
            if (!self)
                co_return RestoreResult{};
            readGone = !done && lastPortError(m_portName).isFinal();
        }
        if (done && (index == 0 || settings.param(KeyboardParam) != contents->manifest.keyboard)) {
            done = co_await restoreDeviceValues(settings, contents->manifest);
            if (!self)
                co_return RestoreResult{};
        }
        if (done) {
            done = co_await restoreSharedCells(settings, contents->manifest.deviceValues);
            if (!self)
                co_return RestoreResult{};
        }
        if (done) {
            done = co_await settings.loadPreset(PresetFile::parse(contents->presetTexts.at(index)));
            if (!self)
                co_return RestoreResult{};
        }
        if (!settings.readFailed())
            layoutHeld = settings.param(KeyboardParam);
        // A write that found the port gone, or a read that did: not a cell that did not take.
        if (!done && (readGone || settings.portLost())) {
            // Gone, not refusing: what it did not take says nothing, and no later channel can go.
            result.deviceGone = true;
            for (int rest = index; rest < total; ++rest)
                result.notRestored.append(channels.at(rest));
            result.problems.append(text("backup.deviceGone", channel));
            Q_EMIT progress(index + 1, total);
            break;
        }
        if (done)
            result.restored.append(channel);
        else if (!settings.notTaken().isEmpty())
            notRestored(channel, text("check.notTaken", settings.notTaken().join(QStringLiteral(", "))));
        else
            notRestored(channel, settings.message());
        Q_EMIT progress(index + 1, total);
        // Another device took the port: none of the rest is written to it.
        if (settings.deviceChanged()) {
            for (int rest = index + 1; rest < total; ++rest)
                notRestored(channels.at(rest), settings.message());
            Q_EMIT progress(total, total);
            break;
        }
    }
    co_return result;
}

} // namespace qv
