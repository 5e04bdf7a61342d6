/*
 * Turns stick readings into calibration commands for one device. neutral() and angle() each take
 * the port's lock, gather readings through sample(), derive and range-check their values, and only
 * then pass them to apply(); defaults() goes to apply() directly. apply() confirms the model
 * before the first write and sends the commands through writeAll(). Each exit is a StickResult
 * whose message is kept as a translation key.
 */
#include "device/StickCalibration.h"

#include "catalog/ModelCatalog.h"
#include "device/DeviceCheck.h"
#include "device/StickReadings.h"
#include "i18n/Translations.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"

namespace qv {

QString StickResult::message() const
{
    // Translated at each call, so a stored result shows in the locale current at that moment.
    return messageKey.isEmpty() ? QString() : Translations::text(messageKey);
}

namespace StickCalibration {

namespace {

using namespace StickReadings;

// Spent twice per pass, so a full run of ten passes waits at least 200 ms on top of the exchanges.
constexpr int AfterReadingWaitMs = 10;

const QString XRequest = QStringLiteral("xSTK;");
const QString YRequest = QStringLiteral("ySTK;");
const QString XCell = QStringLiteral("stickX");
const QString YCell = QStringLiteral("stickY");
const QString AngleCell = QStringLiteral("stickAngle");

// Leaves `values` and `answeredModel` empty; callers that have them fill them in afterwards.
StickResult ended(StickOutcome outcome, const QString &messageKey, int answered = 0)
{
    StickResult result;
    result.outcome = outcome;
    result.messageKey = messageKey;
    result.answered = answered;
    return result;
}

// `answered` counts replies whether or not the sampler accepts them, so it cannot stand in for
// enough().
struct Sampling
{
    Sampler sampler;
    int answered = 0;
    bool stopped = false;
};

// A plain function, so the coroutine's by-value arguments are built outside the caller's
// coroutine frame: g++ 12 has been seen to hand a moved-from argument to the second call of
// the same co_await in a loop.
QCoro::Task<int> askReading(const QString &portName, const QString &request)
{
    return paramUpdate(PortHandle{portName}, request);
}

bool stopRequested(const StickRunHooks &hooks)
{
    // Calling an empty std::function throws, so the hook is tested first; without one the run
    // cannot be stopped.
    return hooks.stopRequested && hooks.stopRequested();
}

// Ten passes of "xSTK;" then "ySTK;", each reading followed by 10 ms; ends early once the run
// can no longer succeed, or when the caller stops it.
QCoro::Task<Sampling> sample(QString portName, Run run, StickRunHooks hooks)
{
    Sampling sampling{Sampler(run)};
    for (int pass = 0; pass < Passes; ++pass) {
        const int x = co_await askReading(portName, XRequest);
        co_await waitMs(AfterReadingWaitMs);
        sampling.sampler.judgeX(pass, x);
        sampling.answered += x != NoAnswer;
        // Asked after the reading is counted, so a stopped run still reports its last answer.
        sampling.stopped = stopRequested(hooks);
        if (sampling.stopped)
            co_return sampling;

        const int y = co_await askReading(portName, YRequest);
        co_await waitMs(AfterReadingWaitMs);
        sampling.sampler.judgeY(pass, y);
        sampling.answered += y != NoAnswer;
        sampling.stopped = stopRequested(hooks);
        if (sampling.stopped)
            co_return sampling;

        if (hooks.progress)
            hooks.progress(pass + 1, Passes);
        // With seven of ten readings needed, an axis that missed four can reach only six. Leaving
        // here keeps `stopped` false, so the caller reports too few readings, not a stop.
        if (!sampling.sampler.canStillSucceed(pass + 1))
            break;
    }
    co_return sampling;
}

// Writes each command in order, then "complete;"; stops at the first write that fails.
QCoro::Task<bool> writeAll(QString portName, QStringList commands)
{
    // Appended to the list itself, so an empty list still sends this one command.
    commands << QStringLiteral("complete;");
    for (const QString &command : commands) {
        // Commands sent before the failing one are not undone: if the second fails, the first has
        // already gone out.
        if (!co_await SerialWrite(portName, command))
            co_return false;
    }
    co_return true;
}

// The calibration writes of a model (none for a model without stick adjustment) and the
// closing "complete;"; Applied with `doneKey`, or WriteFailed.
QCoro::Task<StickResult> apply(QString portName, QString modelId, QList<std::pair<QString, int>> cells,
                               QString doneKey, int answered)
{
    QStringList commands;
    if (const ModelDescription *model = stickModel(modelId)) {
        for (const auto &[cellKey, value] : cells)
            commands << calibrationCommand(*model, cellKey, value);
    }
    // The catalogue's own id is checked when the model is known; otherwise the caller's id is
    // passed on unchanged.
    const ModelDescription *known = ModelCatalog::find(modelId);
    const DeviceCheck check = co_await checkDevice(portName, known ? known->id : modelId);
    if (check.outcome == DeviceCheck::Outcome::OtherModel) {
        StickResult refused = ended(StickOutcome::OtherDevice, QStringLiteral("main2.deviceChanged"), answered);
        refused.answeredModel = check.answeredModel;
        co_return refused;
    }
    // Same outcome as the failure below, split off only to show a message of its own.
    if (check.outcome == DeviceCheck::Outcome::PortBusy)
        co_return ended(StickOutcome::WriteFailed, QStringLiteral("main2.portBusy"), answered);
    if (!check.ok())
        co_return ended(StickOutcome::WriteFailed, QStringLiteral("main2.writeError"), answered);
    const bool written = co_await writeAll(portName, commands);
    if (!written)
        co_return ended(StickOutcome::WriteFailed, QStringLiteral("main2.writeError"), answered);
    co_return ended(StickOutcome::Applied, doneKey, answered);
}

} // namespace

// Null covers both an unknown id and a model without adjustment, so callers need a single test.
const ModelDescription *stickModel(const QString &modelId)
{
    const ModelDescription *model = ModelCatalog::find(modelId);
    return model && model->stickAdjustment ? model : nullptr;
}

QString calibrationCommand(const ModelDescription &model, const QString &cellKey, int value)
{
    const MemoryMap &map = model.memoryMap();
    const std::optional<int> cell = map.deviceCell(cellKey);
    if (!cell)
        return QString();
    // The width is a minimum: with three digits 5 becomes "005", while a longer value is not cut.
    // Address "902" and value 120 give "902120;".
    return map.addressText(*cell) + QStringLiteral("%1").arg(value, model.stickValueDigits, 10, QLatin1Char('0'))
           + QLatin1Char(';');
}

QCoro::Task<StickResult> neutral(QString portName, QString modelId, StickRunHooks hooks)
{
    // No other program between the readings and the writes.
    const PortLock::Hold lock = co_await holdPortForOperation(portName);
    // The hold is a local of the coroutine, so it lasts across the suspensions until the coroutine
    // returns, apply() included.
    if (!lock.held())
        co_return ended(StickOutcome::WriteFailed, QStringLiteral("main2.portBusy"));
    const Sampling sampling = co_await sample(portName, Run::Neutral, hooks);
    if (sampling.stopped)
        co_return ended(StickOutcome::Stopped, QString(), sampling.answered);
    const Sampler &sampler = sampling.sampler;
    if (!sampler.enough())
        co_return ended(StickOutcome::TooFewReadings, QStringLiteral("stk.errCali"), sampling.answered);

    // A mean of 512 gives (512 - 512 + 240) / 2 = 120, the middle of the range; means of 752 and
    // 272 give its ends, 0 and 240.
    const int offsetX = neutralOffset(sampler.x());
    const int offsetY = neutralOffset(sampler.y());
    // One axis out of range refuses both, so the device never gets a new X offset without its Y.
    if (!offsetInRange(offsetX) || !offsetInRange(offsetY)) {
        StickResult result = ended(StickOutcome::OutOfRange, QStringLiteral("stk.errNotNeutral"), sampling.answered);
        result.values = {offsetX, offsetY};
        co_return result;
    }
    const QList<std::pair<QString, int>> cells{{XCell, offsetX}, {YCell, offsetY}};
    StickResult result = co_await apply(portName, modelId, cells, QStringLiteral("stk.neutralApplied"), sampling.answered);
    // Set whatever apply() returned: values in a result do not mean that they were written.
    result.values = {offsetX, offsetY};
    co_return result;
}

QCoro::Task<StickResult> angle(QString portName, QString modelId, StickRunHooks hooks)
{
    const PortLock::Hold lock = co_await holdPortForOperation(portName);
    if (!lock.held())
        co_return ended(StickOutcome::WriteFailed, QStringLiteral("main2.portBusy"));
    const Sampling sampling = co_await sample(portName, Run::Angle, hooks);
    if (sampling.stopped)
        co_return ended(StickOutcome::Stopped, QString(), sampling.answered);
    const Sampler &sampler = sampling.sampler;
    // Must come before the means, which are taken over the readings gathered so far.
    if (!sampler.enough())
        co_return ended(StickOutcome::TooFewReadings, QStringLiteral("stk.errAngle"), sampling.answered);

    // Each axis is averaged and rounded up first, so the angle comes from two whole numbers, not
    // from single readings.
    const int degrees = forwardAngle(ceilingMean(sampler.x()), ceilingMean(sampler.y()));
    if (!angleInRange(degrees)) {
        StickResult result = ended(StickOutcome::OutOfRange, QStringLiteral("stk.errAngleRange"), sampling.answered);
        result.values = {degrees};
        co_return result;
    }
    const QList<std::pair<QString, int>> cells{{AngleCell, degrees}};
    StickResult result = co_await apply(portName, modelId, cells, QStringLiteral("stk.angleAdjusted"), sampling.answered);
    result.values = {degrees};
    co_return result;
}

QCoro::Task<StickResult> defaults(QString portName, QString modelId)
{
    // 255 lies outside the ranges that measured values must meet (0..240 and 0..180), so these
    // cells skip the range checks; the model check in apply() still applies.
    const QList<std::pair<QString, int>> cells{{XCell, DefaultValue}, {YCell, DefaultValue}, {AngleCell, DefaultValue}};
    co_return co_await apply(portName, modelId, cells, QStringLiteral("stk.defaultApplied"), 0);
}

} // namespace StickCalibration
} // namespace qv
