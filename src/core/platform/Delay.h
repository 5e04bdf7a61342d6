#pragma once

#include <QCoroTask>

namespace qv {

// Every prescribed pause of the device protocol goes through one replaceable source,
// so tests can record the waits that were asked for and run them at once.
class DelaySource
{
public:
    virtual ~DelaySource() = default;
    virtual QCoro::Task<void> wait(int ms) = 0;
    // The time a device may take before its answer's first byte. The product keeps its limit;
    // a test may stretch it, so a simulator starved on a loaded machine is not taken for a
    // silent device (an answer still ends at its line end or quiet, so this costs nothing then).
    virtual int answerLimitMs(int ms) const { return ms; }
};

// Real waits on the event loop (precise timers, never a blocking sleep).
class TimerDelaySource : public DelaySource
{
public:
    QCoro::Task<void> wait(int ms) override;
};

DelaySource &delaySource();
// nullptr restores the real timer source. The caller keeps ownership.
void setDelaySource(DelaySource *source);

// Waits `ms` milliseconds through the current delay source.
QCoro::Task<void> waitMs(int ms);

// `ms` as the current delay source allows for a device's first byte (see DelaySource).
int answerLimitMs(int ms);

// Always a real wait, for time limits that guard against silent devices and must not be skipped.
QCoro::Task<void> realWaitMs(int ms);

} // namespace qv
