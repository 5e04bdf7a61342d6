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

// Always a real wait, for time limits that guard against silent devices and must not be skipped.
QCoro::Task<void> realWaitMs(int ms);

} // namespace qv
