#pragma once

#include "platform/Delay.h"

#include <QCoroTask>
#include <QList>

namespace qv::test {

// Records every wait and skips it, except the dump's listening time, which the simulator needs
// to deliver the dump (the pause after the dump is skipped too).
class SimPaceDelaySource : public DelaySource
{
public:
    SimPaceDelaySource() { setDelaySource(this); }
    ~SimPaceDelaySource() override { setDelaySource(nullptr); }

    QCoro::Task<void> wait(int ms) override
    {
        const bool listening = ms == DumpListenMs && (waits.isEmpty() || waits.last() != DumpListenMs);
        waits.append(ms);
        co_await realWaitMs(listening ? ms : 0);
    }

    static constexpr int DumpListenMs = 1500;
    QList<int> waits;
};

} // namespace qv::test
