// Key assignment and All Key Clear of SettingsModel.
#include "settings/SettingsModel.h"

#include "device/ChannelReader.h"

#include "catalog/MemoryMap.h"
#include "keys/KeyCatalog.h"
#include "link/SerialOps.h"
#include "settings/AssignmentText.h"
#include "settings/SettingsPrompts.h"
#include "settings/SettingsTexts.h"
#include "settings/SnapshotStore.h"

#include <QPointer>

namespace qv {

namespace {

// Key cells are written with a 1 ms wait, so the writes of one key stay short.
constexpr int KeyWriteWaitMs = 1;

} // namespace

QString SettingsModel::assignmentRefusal(const QString &slotName, const QString &text) const
{
    const int slot = m_model.slotIndex(slotName);
    if (slot < 0)
        return {};
    const AssignmentText parts = AssignmentText::split(text);
    const QStringList labels{parts.label, parts.innerModifier, parts.outerModifier};
    for (const QString &label : labels) {
        // A label of another layout (from a preset) has no code here; writing "no key" in its
        // place would silently lose the assignment.
        if (!KeyCatalog::labelToCode(label, codeList(), layoutLabels()))
            return SettingsTexts::text(QStringLiteral("main2.keyNotInLayout"), slotName);
    }
    // Ravo's last four buttons have no modifier cells of their own.
    if (parts.hasModifiers() && !m_model.hasModifierCells(slot))
        return SettingsTexts::text(QStringLiteral("main2.keyNoModifier"), slotName);
    return {};
}

QList<SettingsModel::CellWrite> SettingsModel::keyCellWrites(const QString &slotName, const QString &text) const
{
    const int slot = m_model.slotIndex(slotName);
    if (slot < 0 || !assignmentRefusal(slotName, text).isEmpty())
        return {};
    const int channelIndex = channel();
    const MemoryMap &map = m_model.memoryMap();
    const AssignmentText parts = AssignmentText::split(text);
    const auto keyCode = KeyCatalog::labelToCode(parts.label, codeList(), layoutLabels());
    const auto innerCode = KeyCatalog::labelToCode(parts.innerModifier, codeList(), layoutLabels());
    const auto outerCode = KeyCatalog::labelToCode(parts.outerModifier, codeList(), layoutLabels());
    const KeyCatalog::DeviceForm main = m_model.codeSpace == CodeSpace::Extended ? KeyCatalog::toDeviceForm(*keyCode)
                                                                                : KeyCatalog::DeviceForm{*keyCode, 0};
    QList<CellWrite> writes;
    if (const auto cell = map.mainSlot(channelIndex, slot))
        writes.append({*cell, main.value, true});
    if (const auto cell = map.firstModifier(channelIndex, slot))
        writes.append({*cell, *innerCode, true});
    if (const auto cell = map.secondModifier(channelIndex, slot))
        writes.append({*cell, *outerCode, true});
    if (const auto cell = map.functionFlag(channelIndex, slot))
        writes.append({*cell, main.function, false});
    return writes;
}

QList<SettingsModel::CellWrite> SettingsModel::differingKeyCells(const QString &slotName, const QString &text) const
{
    const QMap<int, int> &held = m_reader->cells();
    QList<CellWrite> writes = keyCellWrites(slotName, text);
    writes.removeIf([&held](const CellWrite &write) {
        const auto it = held.constFind(write.address);
        return it != held.constEnd() && *it == write.value;
    });
    return writes;
}

KeyAssignment SettingsModel::keyAssignment(const QString &slotName) const
{
    return KeyAssignment::fromKeyText(slotName, keyTexts().value(slotName));
}

void SettingsModel::storeKey(const KeyAssignment &key)
{
    m_reader->setKeyText(key.slot, key.text());
}

QCoro::Task<bool> SettingsModel::updateKey(KeyAssignment key, bool interactive)
{
    return updateKeyCells(std::move(key.slot), std::move(key.assignment), interactive, false);
}

QCoro::Task<bool> SettingsModel::updateKeyCells(QString slotName, QString text, bool interactive, bool onlyDiffering)
{
    QPointer<SettingsModel> self(this);
    const WriteOperation operation(this);
    const HistoryRecord record(this);
    const int slot = m_model.slotIndex(slotName);
    if (slot < 0)
        co_return false;
    if (interactive)
        setBusy(true);

    const MemoryMap &map = m_model.memoryMap();

    if (const QString refusal = assignmentRefusal(slotName, text); !refusal.isEmpty()) {
        failureUpdate(refusal);
        if (interactive)
            setBusy(false);
        co_return false;
    }

    // In the cells' order either way; a load that writes differences leaves out what the
    // device already holds.
    const QList<CellWrite> writes = onlyDiffering ? differingKeyCells(slotName, text) : keyCellWrites(slotName, text);

    int succeeded = 0;
    for (const CellWrite &write : writes) {
        const bool ok = co_await writeChecked(map.writeCommand(write.address, write.value), KeyWriteWaitMs);
        if (!self)
            co_return false;
        if (ok)
            ++succeeded;
        else if (write.reportsFailure || writesStopped())
            failureUpdate(SettingsTexts::text(QStringLiteral("main2.writeError")));
        if (writesStopped())
            break;
    }
    bool allWritten = succeeded == writes.size();
    if (allWritten) {
        storeKey({slotName, text});
        Q_EMIT changed();
    }

    if (interactive || m_model.completeAfterEveryKey) {
        const bool completed = co_await sendComplete();
        if (!self)
            co_return false;
        // Without "complete;" the device has not taken the key on.
        if (!completed && allWritten) {
            failureUpdate(SettingsTexts::text(QStringLiteral("main2.writeError")));
            allWritten = false;
        }
    }
    if (interactive)
        setBusy(false);
    co_return allWritten;
}

QCoro::Task<bool> SettingsModel::allKeyClear()
{
    QPointer<SettingsModel> self(this);
    if (!m_prompts)
        co_return false;
    // Its own question, naming the channel: a clear cannot be taken back.
    const QString question = SettingsTexts::text(QStringLiteral("main2.confirmAllKeyClear"), channelText());
    const bool confirmed = co_await m_prompts->confirm(question);
    if (!self || !confirmed)
        co_return false;

    const WriteOperation operation(this);
    const HistoryRecord record(this);
    setBusy(true);
    co_await keepSnapshot(SnapshotStore::Action::AllKeyClear);
    if (!self)
        co_return false;
    const QStringList slotNames = m_model.functions;
    const int total = int(slotNames.size());
    int done = 0;
    Q_EMIT progress(done, total);
    QStringList failed;
    QMap<QString, QString> meant;
    for (const QString &slotName : slotNames) {
        const KeyAssignment cleared{slotName, {}};
        const bool written = co_await updateKey(cleared, false);
        if (!self)
            co_return false;
        Q_EMIT progress(++done, total);
        if (written)
            meant.insert(slotName, QString());
        else
            failed.append(slotName);
        if (writesStopped())
            break;
    }
    if (m_model.completeAfterAllKeyClear) {
        const bool completed = co_await sendComplete();
        if (!self)
            co_return false;
        // Without "complete;" the device has not taken the cleared keys on.
        if (!completed) {
            for (const QString &slotName : slotNames) {
                if (meant.remove(slotName))
                    failed.append(slotName);
            }
            failureUpdate(SettingsTexts::text(QStringLiteral("main2.writeError")));
        }
    }
    // Read back, so a key that kept its assignment is named rather than shown as cleared.
    ChannelCheck check;
    if (!writesStopped()) {
        const QStringList noParams;
        check = co_await verifyChannel(meant, noParams);
        if (!self)
            co_return false;
    }
    m_notTaken = failed + check.notTaken;
    const bool cutOff = m_portLost;
    QString report;
    if (m_deviceRefused) {
        // The device check refused the port: its message stays.
    } else if (cutOff) {
        report = SettingsTexts::text(QStringLiteral("main2.writeError")) + QLatin1Char('\n')
                 + writtenSoFar(int(meant.size()), total); // without "complete;" none counts
    } else if (!m_notTaken.isEmpty() || !check.read) {
        ChannelCheck shown = check;
        shown.notTaken = m_notTaken;
        report = checkMessage(shown);
    }
    if (!report.isEmpty()) {
        // The screen shows every key cleared: show what the device still holds instead.
        co_await readBackShownChannel();
        if (!self)
            co_return false;
        failureUpdate(report);
    }
    setBusy(false);
    co_return true;
}

} // namespace qv
