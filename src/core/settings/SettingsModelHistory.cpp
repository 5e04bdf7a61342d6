// Undo and redo of SettingsModel: a history of steps per channel, replayed through the same
// checked writes as the operations that made them.
#include "settings/SettingsModel.h"

#include "catalog/ParamDescription.h"
#include "keys/KeyAssignment.h"
#include "settings/AssignmentText.h"
#include "settings/PresetFile.h"
#include "settings/SettingsTexts.h"

namespace qv {

namespace {

// The parameters an undo leaves alone: the channel is where the history lives, and a layout
// change makes every stored label name another key.
bool undoable(const QString &key)
{
    return key != QStringLiteral("keyboard") && key != QStringLiteral("keyboardLength");
}

} // namespace

// Each write operation holds one of these for its whole run, and operations nest: allKeyClear()
// holds one while each updateKey() inside it makes another. The inner ones only raise m_recording.
// With 20 keys cleared, the count goes 1, 2, 1, 2 and so on, and just the outer record stores a
// step, so one undo brings back all 20.
SettingsModel::HistoryRecord::HistoryRecord(SettingsModel *model, bool load)
    : m_model(model)
    , m_load(load)
{
    // A replay runs through the same writes, which make records too. Left uncounted, they add no
    // step and do not clear the redo list being walked.
    if (model->m_replaying)
        return;
    m_counted = true;
    if (model->m_recording++ > 0)
        return;
    m_outermost = true;
    m_step.channel = model->channel();
    m_step.keysBefore = model->shownAssignments();
    m_step.paramsBefore = model->shownUndoableParams();
    // undoable() leaves the layout out of paramsBefore, so it is added here for the destructor,
    // which takes it out again before comparing the two maps.
    m_step.paramsBefore.insert(QStringLiteral("keyboard"), model->param(QStringLiteral("keyboard")));
    if (m_load)
        m_step.presetBefore = model->composePreset();
}

// Runs on every way out of the operation, failed ones included, so a partly taken change can still
// be undone. What counts is the difference in the shown state, not the operation's result.
SettingsModel::HistoryRecord::~HistoryRecord()
{
    if (!m_model || !m_counted)
        return;
    // Lowered before the outermost test, so nested records balance the count as well.
    --m_model->m_recording;
    if (!m_outermost)
        return;
    SettingsModel *model = m_model;
    const int layoutBefore = m_step.paramsBefore.take(QStringLiteral("keyboard"));
    if (model->param(QStringLiteral("keyboard")) != layoutBefore) {
        model->clearHistory();
        return;
    }
    // A channel switch, or a channel that could not be read, is no step.
    if (model->channel() != m_step.channel || model->readFailed())
        return;
    m_step.keysAfter = model->shownAssignments();
    m_step.paramsAfter = model->shownUndoableParams();
    // An operation that changed nothing shown leaves no step, and the redo list survives it.
    if (m_step.keysAfter == m_step.keysBefore && m_step.paramsAfter == m_step.paramsBefore)
        return;
    if (m_load)
        m_step.presetAfter = model->composePreset();
    model->m_undo[m_step.channel].append(m_step);
    // A new step makes this channel's undone steps unreachable; other channels keep theirs.
    model->m_redo[m_step.channel].clear();
    Q_EMIT model->changed();
}

QMap<QString, QString> SettingsModel::shownAssignments() const
{
    QMap<QString, QString> out;
    const QMap<QString, QString> &texts = keyTexts();
    for (auto it = texts.begin(); it != texts.end(); ++it)
        out.insert(it.key(), KeyAssignment::fromKeyText(it.key(), it.value()).assignment);
    return out;
}

// Parameters without a description, or with no control on this channel, stay out, so a step never
// holds a value that writeStored() would have to refuse for that reason.
QMap<QString, int> SettingsModel::shownUndoableParams() const
{
    QMap<QString, int> out;
    const QMap<QString, int> &all = params();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const ParamDescription *param = m_model.parameter(it.key());
        if (param && !param->selectsChannel && param->shownOn(channel()) && undoable(it.key()))
            out.insert(it.key(), it.value());
    }
    return out;
}

bool SettingsModel::canUndo() const
{
    return !m_undo.value(channel()).isEmpty();
}

bool SettingsModel::canRedo() const
{
    return !m_redo.value(channel()).isEmpty();
}

void SettingsModel::clearHistory()
{
    if (m_undo.isEmpty() && m_redo.isEmpty())
        return;
    m_undo.clear();
    m_redo.clear();
    Q_EMIT changed();
}

QCoro::Task<bool> SettingsModel::undo()
{
    co_return co_await stepHistory(true);
}

QCoro::Task<bool> SettingsModel::redo()
{
    co_return co_await stepHistory(false);
}

// The step is moved only after its replay succeeded. With undo [A, B] and redo [], an undo replays
// B and leaves [A] and [B]; if it fails, both lists stay as they were.
QCoro::Task<bool> SettingsModel::stepHistory(bool back)
{
    QPointer<SettingsModel> self(this);
    const int shown = channel();
    if (m_busy || m_replaying || m_readFailed)
        co_return false;
    const QList<HistoryStep> &from = back ? m_undo.value(shown) : m_redo.value(shown);
    if (from.isEmpty())
        co_return false;
    // A copy, because the lists may change while the writes are awaited.
    const HistoryStep step = from.last();
    m_replaying = true;
    m_notTaken.clear();
    bool ok = false;
    {
        const WriteOperation operation(this);
        setBusy(true);
        // A load's step goes back the way the load went: its differences, read back, and the
        // whole channel should the device not hold it then.
        if (!step.presetBefore.isEmpty()) {
            ok = co_await loadChannel(PresetFile::parse(back ? step.presetBefore : step.presetAfter),
                                      back ? LoadFor::Undo : LoadFor::Redo);
        } else {
            // Both maps come from the same side of the step: before for an undo, after for a redo.
            ok = co_await writeState(back ? step.keysBefore : step.keysAfter, back ? step.paramsBefore : step.paramsAfter,
                                     back ? QStringLiteral("main2.undoFailed") : QStringLiteral("main2.redoFailed"));
        }
        if (!self)
            co_return false;
    }
    m_replaying = false;
    setBusy(false);
    if (!ok) {
        // The step stays where it was; the message line says what did not take.
        co_return false;
    }
    // Uses the channel noted at the start, so the step returns to the history it came from.
    QList<HistoryStep> &taken = back ? m_undo[shown] : m_redo[shown];
    if (!taken.isEmpty())
        taken.removeLast();
    (back ? m_redo : m_undo)[shown].append(step);
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<bool> SettingsModel::writeState(QMap<QString, QString> keys, QMap<QString, int> params,
                                             QString failureKey)
{
    QPointer<SettingsModel> self(this);
    QMap<QString, QString> meant;
    QStringList paramKeys;
    QStringList failed;
    // Read once is enough for the keys: each slot is visited once, and updateKey() stores only its
    // own slot.
    const QMap<QString, QString> now = shownAssignments();
    // In the model's slot order, as All Key Clear and a preset load write them.
    const QStringList slotNames = m_model.functions;
    for (const QString &slot : slotNames) {
        if (writesStopped())
            break;
        if (!keys.contains(slot) || now.value(slot) == keys.value(slot))
            continue;
        const QString target = keys.value(slot);
        const KeyAssignment key{slot, target};
        // Not interactive, so updateKey() leaves the busy state alone and sends "complete;" only
        // on models that need it after every key; the others get a single one below.
        const bool written = co_await updateKey(key, false);
        if (!self)
            co_return false;
        if (written)
            meant.insert(slot, target);
        else
            failed.append(slot);
    }
    // Keys take effect with "complete;", as after an assignment.
    if (!meant.isEmpty() && !writesStopped() && !m_model.completeAfterEveryKey) {
        const bool completed = co_await sendComplete();
        if (!self)
            co_return false;
        if (!completed) {
            // Without "complete;" the written keys do not count, so all of them move to the failed
            // list and are left out of the read-back.
            failed += meant.keys();
            meant.clear();
        }
    }
    for (auto it = params.begin(); it != params.end() && !writesStopped(); ++it) {
        // Compared with the live value, since the follow-up of an earlier parameter may have read
        // the whole channel again.
        if (param(it.key()) == it.value())
            continue;
        const bool written = co_await writeStored(it.key(), it.value());
        if (!self)
            co_return false;
        if (written)
            paramKeys.append(it.key());
        else
            failed.append(it.key());
    }

    ChannelCheck check;
    // Preset to true so that a state needing no write passes as a success instead of a failed
    // read.
    check.read = true;
    if (!writesStopped() && (!meant.isEmpty() || !paramKeys.isEmpty())) {
        check = co_await verifyChannel(meant, paramKeys);
        if (!self)
            co_return false;
    }
    m_notTaken = failed + check.notTaken;
    const bool ok = m_notTaken.isEmpty() && check.read && !writesStopped();
    if (!ok) {
        // The read-back knows only the cells it checked; the refused writes are added so that the
        // message names both.
        ChannelCheck shown = check;
        shown.notTaken = m_notTaken;
        const QString cause = checkMessage(shown);
        // Show what the device holds now, partly written as it may be.
        co_await readBackShownChannel();
        if (!self)
            co_return false;
        QString report = SettingsTexts::text(failureKey);
        if (!cause.isEmpty())
            report += QLatin1Char('\n') + cause;
        failureUpdate(report);
    }
    co_return ok;
}

void SettingsModel::setOrigin(const QString &presetName)
{
    // The channel has just been tied to a preset, so the next save goes there again and not to the
    // list's selection.
    m_pickedOtherPreset = false;
    if (presetName.isEmpty()) {
        m_origins.remove(channel());
        return;
    }
    m_origins.insert(channel(), {presetName, shownAssignments(), shownUndoableParams()});
}

QString SettingsModel::originPreset() const
{
    return m_origins.value(channel()).name;
}

// Compares values and keeps no flag: a parameter changed from 3 to 5 and undone to 3 counts as
// unmodified again. A channel without an origin is never modified.
bool SettingsModel::modified() const
{
    const auto origin = m_origins.constFind(channel());
    if (origin == m_origins.cend())
        return false;
    return origin->keys != shownAssignments() || origin->params != shownUndoableParams();
}

// Lists keys only, so it can be empty while modified() is true because of a parameter.
QStringList SettingsModel::modifiedKeys() const
{
    const auto origin = m_origins.constFind(channel());
    if (origin == m_origins.cend())
        return {};
    QStringList out;
    const QMap<QString, QString> now = shownAssignments();
    for (auto it = now.begin(); it != now.end(); ++it) {
        // A slot missing from the origin reads as an empty assignment, so it is listed only if it
        // now holds one.
        if (origin->keys.value(it.key()) != it.value())
            out.append(it.key());
    }
    return out;
}

} // namespace qv
