#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

struct ModelDescription;

enum class StickOutcome {
    Applied,        // the values were written and "complete;" followed
    TooFewReadings, // fewer than seven accepted readings on an axis; nothing written
    OutOfRange,     // a neutral offset outside 0..240 or an angle outside 0..180; nothing written
    WriteFailed,    // a write (or the closing "complete;") failed, the device did not say which
                    // model it is, or another program kept the port; the run stopped there
    OtherDevice,    // another model answered before the first write: nothing written
    Stopped,        // the caller stopped the run while it sampled; nothing written
};

struct StickResult
{
    StickOutcome outcome = StickOutcome::Stopped;
    QString messageKey;  // the catalogue entry to show ("stk.neutralApplied", "main2.writeError", ...)
    QList<int> values;   // the computed values (offsets X and Y, or the angle); empty if none
    int answered = 0;    // readings the device answered during the sampling
    QString answeredModel; // for OtherDevice: the model the device gave

    QString message() const; // the message in the current locale ("" for Stopped)
};

// What a caller may follow and stop while a run samples.
struct StickRunHooks
{
    std::function<void(int passesDone, int passes)> progress;
    // Asked after every exchange of the sampling; true ends the run with Stopped. The writes,
    // once begun, always run to their end.
    std::function<bool()> stopRequested;
};

// The stick adjustment of one device, shared by the screen and `qvtool stick`: ten passes of
// "xSTK;" and "ySTK;" (10 ms after each), the calibration values, their writes and "complete;".
// The run holds the port's lock from its first reading, and before the first write the device
// must answer "ready;" with the model (else OtherDevice or WriteFailed, nothing written).
// Every write is checked: a failed one ends the run with the write error and nothing after it
// is sent. A model without stick adjustment (or an unknown model id) writes no value but still
// sends "complete;". Sampling stops early once an axis can no longer reach seven accepted
// readings, so a silent device ends the run after a few requests.
namespace StickCalibration {

// The neutral point: offsets ⌈(512 − mean + 240) ÷ 2⌉ written to "stickX" and "stickY".
QCoro::Task<StickResult> neutral(QString portName, QString modelId, StickRunHooks hooks = {});
// The forward angle, written to "stickAngle".
QCoro::Task<StickResult> angle(QString portName, QString modelId, StickRunHooks hooks = {});
// The default value 255 in each of the model's three calibration cells.
QCoro::Task<StickResult> defaults(QString portName, QString modelId);

// The model of `modelId` when it offers stick adjustment; nullptr otherwise.
const ModelDescription *stickModel(const QString &modelId);
// A calibration write: the cell's address, the value zero-filled to the model's digits, ";"
// ("902120;", Ravo "00010120;"). `cellKey` is "stickX", "stickY" or "stickAngle".
QString calibrationCommand(const ModelDescription &model, const QString &cellKey, int value);

} // namespace StickCalibration
} // namespace qv
