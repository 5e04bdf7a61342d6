#pragma once

#include "catalog/ModelDescription.h"
#include "keys/KeyAssignment.h"
#include "link/PortLock.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace qv {

struct BackupContents;
struct ChannelChanges;
struct ChannelConfig;
struct ChannelRead;
class ChannelReader;
class LatestValueWriter;
class MessageLine;
class PresetFile;
class SettingsPrompts;
namespace SnapshotStore {
enum class Action;
}

// The settings of one open device, without any widgets: what a model's settings screen shows
// (keyTexts, params, layout labels, preset list, busy, message) and every operation it offers.
// A screen renders the state and redraws on changed(); the command-line tool drives the same
// operations. Each operation writes one cell per command and awaits every exchange; work still
// running when the model is destroyed stops at its next step.
class SettingsModel : public QObject
{
    Q_OBJECT
public:
    SettingsModel(const ModelDescription &model, QString portName, QObject *parent = nullptr);
    ~SettingsModel() override;

    // The questions of All Key Clear, delete and save as. Without prompts every question is
    // answered "no". Not owned.
    void setPrompts(SettingsPrompts *prompts) { m_prompts = prompts; }

    const ModelDescription &model() const { return m_model; }
    const QString &modelId() const { return m_model.id; }
    const QString &portName() const { return m_portName; }

    // Each slot's text as shown ("slot : assignment", "" before the first read).
    const QMap<QString, QString> &keyTexts() const;
    // What the shown channel's slot sends (no key before the first read).
    KeyAssignment keyAssignment(const QString &slotName) const;
    const QMap<QString, int> &params() const;
    int param(const QString &key) const { return params().value(key); }
    const QStringList &layoutLabels() const;
    const QList<int> &codeList() const;
    bool busy() const { return m_busy; }
    QString message() const;
    // The message line itself: its tone and whether it stays until dismissed.
    MessageLine *messageLine() const { return m_message; }
    const QString &presetFolder() const { return m_presetFolder; }
    const QStringList &presetNames() const { return m_presetNames; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);

    // The entries of a params key's choice list ("mode" -> "Game", ...; "channel" -> "A", "B";
    // "ledColor" -> the shown channel's colour list); empty for a number or a key the model lacks.
    QStringList choices(const QString &key) const;
    // The entry shown for a choice key: choices(key) at params[key] ("" when out of range).
    QString shownEntry(const QString &key) const;
    // The controls of the shown channel, each with what it shows now.
    struct ShownParam
    {
        const ParamDescription *param;
        int value;            // params[key]
        QVariant controlValue; // the entry text, the box's state, the number, the field's text;
                               // invalid when params holds a value the control cannot show
    };
    QList<ShownParam> shownParams() const;
    // The channel's own text ("B", Ravo "7").
    QString channelText() const;

    // Screen start: channel 0 is read and the preset list filled, side by side.
    QCoro::Task<void> start();

    // Reading a channel (keyTexts, params, layout labels). False when the device did not answer
    // (the message line says so) or a newer read took over.
    QCoro::Task<bool> changeChannel(QString channelText);
    // The shown channel's last complete read, with the writes since; nothing after a failed or
    // while a running read.
    std::optional<ChannelRead> shownRead() const;
    // Shows a complete read of a channel made elsewhere, as changeChannel would after reading it.
    void takeRead(const ChannelRead &read);

    // Key assignment. True when every cell was written; false when a write failed or the key
    // was skipped (a label that the current layout lacks, modifiers on a button that has no
    // modifier cells), with the reason in the message line.
    QCoro::Task<bool> updateKey(KeyAssignment key, bool interactive);
    // Why updateKey would skip this assignment ("" when it can be written).
    QString assignmentRefusal(const QString &slotName, const QString &text) const;
    // Clears every key of the shown channel after confirmation. False when not confirmed.
    QCoro::Task<bool> allKeyClear();

    // The one way a parameter changes: `value` is what its control reports (ParamDescription:
    // a choice's entry text, a slider's number, a check box's state, a field's text). Writes the
    // cell, stores the value, and does what follows the write. False when the model has no such
    // control on the shown channel, the value is refused (a field's refusal is shown in the
    // message line), or the write failed (message shown). "channel" reads that channel.
    QCoro::Task<bool> change(QString key, QVariant value);
    // A params value as a preset or backup holds it (ParamDescription's stored value), written
    // the way its control would write it; a value not set (ParamDescription::isNotSet) is
    // written as it is. False as change() is.
    QCoro::Task<bool> writeStored(QString key, int value);
    // Why change() refuses this text of a number field ("" otherwise): the message line's text
    // ("Enter the number.", "Time must be less than 100.", ...).
    static QString fieldRefusal(const ParamDescription &param, const QString &text);

    // The operations of the screen's controls, each a forward to change().
    QCoro::Task<bool> changeMode(QString key, QString entry);
    QCoro::Task<bool> changeSense(QString key, QString entry);
    QCoro::Task<bool> changeStick(QString key, QString entry);
    QCoro::Task<bool> changeRotation(bool checked);
    // Called for every step of a dragged slider: values are written one at a time and only the
    // newest waiting value is kept. Resumes once this value (or a newer one) has been written.
    QCoro::Task<void> changeMouseVelocity(double value);
    QCoro::Task<bool> changeWheelVelocity(QString key, QString entry);
    QCoro::Task<bool> ledUpdate(QString key, QString entry);
    // Kiro, Morv: "Blue"/"Green" for the shown channel's colour.
    QCoro::Task<bool> ledColorUpdate(QString key, QString entry);
    // A slider that writes on release, while dragged: params takes the rounded value, nothing is
    // written (change() writes it when the drag ends).
    void previewParam(const QString &key, double value);
    // Ravo: "ledR", "ledG", "ledB" with the slider value 0-127.
    QCoro::Task<bool> ledColorUpdate(QString key, double value);
    // Sets params["keyboard"], writes it, then reads the shown channel again in the new layout.
    QCoro::Task<bool> keyboardUpdate(QString key, QString entry);
    // Ravo: the field's text after every edit. Refused texts only show their message; accepted
    // ones are written one at a time, the newest waiting value last. False when refused.
    QCoro::Task<bool> changeReleaseWait(QString text);

    // Presets of this model.
    QCoro::Task<void> loadFiles();
    QCoro::Task<bool> readPresetFile();
    // Loads a preset's keys and parameters into the shown channel, as readPresetFile does with
    // the selected file (a whole-device restore passes the files of its backup). Writes only the
    // cells that differ from the last read of the channel (a read is made first where there is
    // none), after the prepare command, then reads the channel back; should the device not hold
    // the preset then, the whole channel is written and read back again. Nothing differing is
    // said as such, and nothing is written.
    QCoro::Task<bool> loadPreset(PresetFile file);
    // Off: every load writes the whole channel (the floor of the load benchmark).
    void setOnlyDifferences(bool on) { m_onlyDifferences = on; }
    // Both ask before they write over an existing preset file; false when not confirmed, nothing
    // written.
    QCoro::Task<bool> savePresetFile();
    QCoro::Task<bool> saveAsPresetFile();
    // Whether the last save or save as failed at the file (a full disk, no permission), not at
    // the device; the message line then names the cause.
    bool presetFileFailed() const { return m_presetFileFailed; }
    QCoro::Task<bool> deletePresetFile();
    // The preset text of the shown configuration.
    QString composePreset() const;

    // Whole-device backup (DeviceBackup) into a folder the prompts choose, `variant` going into
    // the manifest. Busy while it runs; progress counts channels; the result is the message.
    // False when nothing was chosen or the backup was not made.
    QCoro::Task<bool> backUpDevice(QString variant);
    // Restore from a backup folder the prompts choose onto a device of build `variant` (when
    // known): a folder DeviceBackup refuses is named in
    // the message and nothing is written; otherwise it asks before writing, restores every
    // channel (read back as a preset load is), reads the shown channel again and names the
    // channels restored and not. True when every channel was restored.
    QCoro::Task<bool> restoreDevice(QString variant = QString());
    // History (Device Menu): the prompts choose one of the model's snapshots (SnapshotStore),
    // which is then restored as restoreDevice restores a backup folder (checked, asked, read back).
    QCoro::Task<bool> restoreSnapshot(QString variant = QString());
    // Where the screen suggests a new backup: a dated folder in the model's preset folder, as
    // before a firmware update.
    QString suggestedBackupFolder() const;

    // Checked writes: reads the shown channel back with a reader of its own and compares it with
    // what was meant: the assignment of each slot in `assignments`, and the value params now
    // holds for each key in `paramKeys` that a read reports (others cannot be checked). notTaken() then names what differs; the message line
    // is left to the caller.
    struct ChannelCheck
    {
        bool read = false; // the read-back got an answer
        QStringList notTaken;
        bool ok() const { return read && notTaken.isEmpty(); }
    };
    QCoro::Task<ChannelCheck> verifyChannel(QMap<QString, QString> assignments, QStringList paramKeys);
    // The slots and parameter keys that the last preset load, All Key Clear, verifyChannel or
    // change followed by a read of the channel (the layout) found not written as meant (failed,
    // skipped, or read back otherwise).
    const QStringList &notTaken() const { return m_notTaken; }
    // The message line's text for a check that found something (empty when it found nothing).
    static QString checkMessage(const ChannelCheck &check);

    // Undo and redo of this session's key assignments, parameter changes, All Key Clears and
    // preset loads, one history per channel, kept over channel switches. An undo writes the
    // shown channel's former keys and values that differ from now, with the same checked
    // writes, then reads the channel back to verify; a redo writes the later ones. The undo or
    // redo of a preset load goes as a load of the channel's former (later) configuration:
    // loadPreset's differences after the prepare command, the read-back, and the whole channel
    // when the device does not hold it then. A failed step says so in the message line and
    // leaves both histories as they were. A layout change clears the histories (their labels
    // would name other keys), as does another device.
    QCoro::Task<bool> undo();
    QCoro::Task<bool> redo();
    bool canUndo() const;
    bool canRedo() const;
    void clearHistory();

    // The preset the shown channel was last loaded from or saved to ("" for none), and whether
    // the channel differs from what it was then: modified() as soon as a key or a value differs,
    // modifiedKeys() the slots that do. Save writes into this preset while there is one.
    QString originPreset() const;
    bool modified() const;
    QStringList modifiedKeys() const;

    // Shows a message in the message line in its calm colour (MessageLine::ShownMs).
    void textUpdate(const QString &text);
    // A failure's message: in the error colour, and long enough to be read
    // (MessageLine::showFailure).
    void failureUpdate(const QString &text);
    // A message with a folder in it: it stays until dismissed, so the path can be copied.
    void pathUpdate(const QString &text, bool failure);

    // The last read of the shown channel failed or came in incomplete, or an operation was cut
    // off and the device could not be read afterwards: what keyTexts and params hold is not
    // known to be on the device. The screen then offers a read instead of its writing controls.
    // Also true while the device is disconnected.
    bool readFailed() const { return m_readFailed || m_disconnected; }
    // Whether a preset load and All Key Clear keep the shown channel as a snapshot
    // (SnapshotStore) before their first write; on by default, off for the models a restore
    // makes per channel (the restore keeps its own).
    void setSnapshots(bool on) { m_snapshots = on; }
    // Whether an operation that wrote less than it meant reads the channel again afterwards (on
    // by default; off for the models a restore makes per channel, which nothing shows).
    void setReadBackAfterFailure(bool on) { m_readBackAfterFailure = on; }

    // Marks one operation that writes (nested ones count once): its first write checks the
    // device and takes the port's lock, which it keeps until the outermost operation ends. A
    // caller that runs several operations as one (a channel of a restore) may hold one too.
    class WriteOperation
    {
    public:
        explicit WriteOperation(SettingsModel *model);
        ~WriteOperation();
        WriteOperation(const WriteOperation &) = delete;
        WriteOperation &operator=(const WriteOperation &) = delete;

    private:
        QPointer<SettingsModel> m_model;
    };

    // A write found the port gone or refused. Nothing more is written until a channel read
    // succeeds again, so a device that takes the name meanwhile never gets the rest of an
    // operation.
    bool portLost() const { return m_portLost; }
    // The last check before a write found another model on the port (the message line says
    // so); nothing was written. Cleared when a later check finds this screen's model again.
    bool deviceChanged() const { return m_deviceChanged; }
    // The model the device on the port gave when deviceChanged().
    const QString &otherModel() const { return m_otherModel; }

    // The port went away (the port watcher said so): nothing is written or read until
    // reconnect(), and the screen says the device is disconnected.
    void disconnectDevice();
    bool disconnected() const { return m_disconnected; }
    // While disconnected, another model answered on the port: it stays disconnected for this
    // screen (otherModel() names it) and gets nothing.
    void noteOtherDevice(const QString &modelId);
    // The same model answered again on `portName` (the old name, or another one with the same
    // USB serial number): says so and reads the shown channel again. True when the read worked.
    QCoro::Task<bool> reconnect(QString portName);

Q_SIGNALS:
    void changed();
    // How far a long operation got (a preset load, All Key Clear, a channel read): `done` of
    // `total` steps. Comes while busy; the count means nothing once busy is cleared.
    void progress(int done, int total);

private:
    // What one recorded operation changed on one channel: slot -> assignment, key -> value.
    struct HistoryStep
    {
        int channel = 0;
        QMap<QString, QString> keysBefore, keysAfter;
        QMap<QString, int> paramsBefore, paramsAfter;
        // A preset load's step: the whole channel as a preset before and after it (composePreset),
        // which its undo and redo load. Empty for every other step.
        QString presetBefore, presetAfter;
    };
    // Records the operation it spans (the outermost one) as a step, when it changed anything;
    // `load` keeps the channel's preset text too (HistoryStep).
    class HistoryRecord
    {
    public:
        explicit HistoryRecord(SettingsModel *model, bool load = false);
        ~HistoryRecord();
        HistoryRecord(const HistoryRecord &) = delete;
        HistoryRecord &operator=(const HistoryRecord &) = delete;

    private:
        QPointer<SettingsModel> m_model;
        bool m_counted = false;
        bool m_outermost = false;
        bool m_load = false;
        HistoryStep m_step;
    };
    // What the shown channel held when it was last loaded from or saved to a preset.
    struct PresetOrigin
    {
        QString name;
        QMap<QString, QString> keys;
        QMap<QString, int> params;
    };
    void setOrigin(const QString &presetName);
    QMap<QString, QString> shownAssignments() const;
    QMap<QString, int> shownUndoableParams() const;
    QCoro::Task<bool> stepHistory(bool back);
    // Keeps what the shown channel holds as a snapshot of `action`: the model's own complete
    // read, or (`mayRead`) a fresh one where there is none; nothing after a failed read. A
    // snapshot that cannot be read or written does not stop the operation.
    QCoro::Task<void> keepSnapshot(SnapshotStore::Action action, bool mayRead = true);
    // Restores the backup or snapshot `folder` once `question` was answered yes (restoreDevice).
    QCoro::Task<bool> restoreFolder(QString folder, QString variant, QString question);
    // An undo or redo of a step other than a load: the keys and values that differ from now.
    QCoro::Task<bool> writeState(QMap<QString, QString> keys, QMap<QString, int> params, QString failureKey);

    // One cell of a key assignment, in the order the writes go.
    struct CellWrite
    {
        int address;
        int value;
        bool reportsFailure; // the function flag write fails silently
    };
    // Every cell write of an assignment (none for one updateKey would refuse), and those among
    // them whose cell the last read (with the writes since) shows holding another value.
    QList<CellWrite> keyCellWrites(const QString &slotName, const QString &text) const;
    QList<CellWrite> differingKeyCells(const QString &slotName, const QString &text) const;
    QCoro::Task<bool> updateKeyCells(QString slotName, QString text, bool interactive, bool onlyDiffering);
    // The slot's shown text becomes `key`'s.
    void storeKey(const KeyAssignment &key);
    // Whether the last read shows the parameter's cell holding what writing `value` would put
    // there.
    bool paramHeld(const QString &key, int value) const;
    // What a channel load is: a preset load (or a restore's channel), which keeps a snapshot,
    // is recorded in the history and names its outcome; or the undo or redo of a load, which
    // says nothing once it took and opens a failure with its own line (main2.undoFailed,
    // main2.redoFailed).
    enum class LoadFor { Preset, Undo, Redo };
    // The one way a channel gets a preset's configuration, within a WriteOperation and busy:
    // the read to compare with where there is none, the differences, the read-back, and the
    // whole write when the device does not hold the preset then.
    QCoro::Task<bool> loadChannel(PresetFile file, LoadFor purpose);
    // A preset load's writes: every cell, or only those that differ from the last read (then
    // the read-back may find the device not as meant, and the whole write follows).
    enum class PresetWrite { Loaded, NotLoaded, ReadBackDiffers };
    QCoro::Task<PresetWrite> writePreset(PresetFile file, bool onlyDifferences, LoadFor purpose);
    // The prepare command, unless `prepared` says it went already in this write; sets it. False,
    // with the message said, when the device did not take it.
    QCoro::Task<bool> prepareOnce(bool &prepared, LoadFor purpose);
    // A load's failure as `purpose` says it: an undo's or redo's own line, then `cause`.
    static QString loadFailure(LoadFor purpose, const QString &cause);

    // Before a write: within an operation, the device was confirmed (once, and again after a
    // failed write); false, with the reason in the message line, when it is not this model's.
    QCoro::Task<bool> confirmDevice();
    // Asks before a preset save writes over the existing file `name`; true when there is none.
    QCoro::Task<bool> confirmOverwrite(QString name);
    // The rest of the operation writes nothing: the port is lost or the device was refused.
    void noteFailedWrite();
    bool writesStopped() const { return m_portLost || m_deviceRefused; }
    // `text`, or the refusal of the device where `text` reports the failed write it caused.
    QString shownText(const QString &text) const;
    void setBusy(bool busy);
    int channel() const { return param(QStringLiteral("channel")); }
    void setParam(const QString &key, int value);
    QCoro::Task<bool> writeParam(QString key, ParamValue value);
    QCoro::Task<bool> writeLatest(QString key, int value);
    LatestValueWriter *latestWriter(const QString &key);
    QCoro::Task<bool> sendComplete();
    // After an operation that wrote less than it meant: reads the shown channel again, so the
    // screen shows what the device holds; when the port was lost, or the read fails, readFailed()
    // says the screen does not match the device. The overlay stays up until the caller names the
    // outcome.
    QCoro::Task<bool> readBackShownChannel();
    // "Written before it stopped: 3 / 41", for an operation cut off by a lost port.
    static QString writtenSoFar(int written, int planned);
    // SerialWriteCheck on this model's port, unless the port was lost (see portLost()).
    QCoro::Task<bool> writeChecked(QString command, int waitMs = 5);
    bool takePresetParams(const PresetFile &file, QStringList &skipped);
    // The shown channel as this screen read it, to show what a load would change.
    ChannelConfig shownConfig() const;
    // What a restore of `contents` would change on each of its channels: the shown channel
    // against the screen's own read, every other one against a fresh read. Busy while reading.
    // `reads` gets every complete read it compared with, for the restore to take.
    QCoro::Task<QList<ChannelChanges>> restoreChanges(BackupContents contents, QList<ChannelRead> *reads);
    QStringList presetParamWrites(const QStringList &skipped) const;

    const ModelDescription &m_model;
    QString m_portName;
    SettingsPrompts *m_prompts = nullptr;

    // Keeps keyTexts, params and the layout: a read fills them, the writes here update them.
    ChannelReader *m_reader;
    bool m_busy = false;
    bool m_readHoldsOverlay = false;
    MessageLine *m_message;
    QString m_presetFolder;
    QStringList m_presetNames;
    int m_selectedIndex = -1;
    QStringList m_notTaken;
    bool m_portLost = false;
    bool m_disconnected = false;
    bool m_deviceChanged = false;
    QString m_otherModel;
    // The running operation's device check.
    int m_writeOperations = 0;
    bool m_deviceConfirmed = false;
    bool m_deviceRefused = false;
    bool m_recheckDevice = false;
    QString m_refusal; // what the refused check said, kept over a later write error
    bool m_refusedUnanswered = false; // the refused check got no model's answer
    PortLock::Hold m_operationLock;
    // The last read of the channel failed or came in incomplete: no preset is saved from it.
    bool m_readFailed = false;
    bool m_readBackAfterFailure = true;
    bool m_snapshots = true;
    bool m_presetFileFailed = false;
    bool m_onlyDifferences = true;

    // One per parameter whose values may come faster than the device takes them.
    QMap<QString, LatestValueWriter *> m_latestWriters;

    QMap<int, PresetOrigin> m_origins; // by channel
    bool m_pickedOtherPreset = false;  // a preset picked in the list since the origin was set
    QMap<int, QList<HistoryStep>> m_undo;
    QMap<int, QList<HistoryStep>> m_redo;
    int m_recording = 0;     // operations under way that record (nested ones count once)
    bool m_replaying = false; // an undo or redo writes: nothing it does is recorded
};

} // namespace qv
