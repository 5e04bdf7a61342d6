#pragma once

#include "platform/Delay.h"

#include <QList>

namespace qv::test {

// Records every wait asked for and returns at once (after one turn of the event loop,
// so the code under test stays asynchronous). Installs itself for its lifetime.
class RecordingDelaySource : public DelaySource
{
public:
    RecordingDelaySource() { setDelaySource(this); }
    ~RecordingDelaySource() override { setDelaySource(nullptr); }

    QCoro::Task<void> wait(int ms) override;

    QList<int> waits;
};

} // namespace qv::test
