/*
 * Notes the requested length, then awaits a zero-length real wait.
 */
#include "RecordingDelaySource.h"

namespace qv::test {

QCoro::Task<void> RecordingDelaySource::wait(int ms)
{
    waits.append(ms);
    co_await realWaitMs(0);
}

} // namespace qv::test
