#pragma once

#include "platform/Delay.h"

#include <QCoroTask>
#include <QList>

namespace qv::test {

// Records every wait and skips it, except the dump's listening time, which the simulator needs
// to deliver the dump (the pause after the dump is skipped too). A dump ends as soon as its last
// cell is in, so the limit is stretched here: a simulator starved on a loaded machine still
// delivers the whole dump, and a complete one costs no more time. The time an answer's first
// byte may take is stretched alike, so a starved simulator is not asked twice.
class SimPaceDelaySource : public DelaySource
{
public:
    SimPaceDelaySource() { setDelaySource(this); }
    ~SimPaceDelaySource() override { setDelaySource(nullptr); }

    QCoro::Task<void> wait(int ms) override
    {
        const bool listening = ms == DumpListenMs && (waits.isEmpty() || waits.last() != DumpListenMs);
        waits.append(ms);
        co_await realWaitMs(listening ? StretchedListenMs : 0);
    }

    int answerLimitMs(int ms) const override { return StretchFactor * ms; }

    static constexpr int DumpListenMs = 1500;
    static constexpr int StretchFactor = 4;
    static constexpr int StretchedListenMs = StretchFactor * DumpListenMs;
    QList<int> waits;
};

} // namespace qv::test
