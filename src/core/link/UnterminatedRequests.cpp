#include "link/UnterminatedRequests.h"

#include <QHash>

#include <chrono>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

// Per port: when its last unterminated request was written (entries go once the pause is over).
QHash<QString, Clock::time_point> &lastRequests()
{
    static QHash<QString, Clock::time_point> all;
    return all;
}

} // namespace

void noteRequestWritten(const QString &port, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (bytes.endsWith(';'))
        lastRequests().remove(port);
    else
        lastRequests().insert(port, Clock::now());
}

int unterminatedPauseLeftMs(const QString &port)
{
    using namespace std::chrono;
    const auto it = lastRequests().constFind(port);
    if (it == lastRequests().constEnd())
        return 0;
    const auto left = *it + milliseconds(UnterminatedRequestPauseMs) - Clock::now();
    if (left <= Clock::duration::zero()) {
        lastRequests().erase(it);
        return 0;
    }
    // Rounded up: a pause cut by a fraction of a millisecond is no pause.
    return int(ceil<milliseconds>(left).count());
}

} // namespace qv
