#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// A request without ";" ("version", "keyboard", "releaseWait") ends at the device only once the
// line has stayed quiet a while (20 ms on the keypads). Anything written sooner joins it into one
// command that nothing answers, so the link keeps this much quiet after such a request on that
// port before it writes again, whatever ended the exchange (an answer, stale bytes, a time-out)
// and however short the caller's own pause.
inline constexpr int UnterminatedRequestPauseMs = 60;

// Records the bytes an exchange has just written on `port`: when they do not end with ";", the
// next write on that port waits for the pause. Used from the event loop's thread only.
void noteRequestWritten(const QString &port, const QByteArray &bytes);
// Milliseconds still to wait before the next write on `port`; 0 when it may go now.
int unterminatedPauseLeftMs(const QString &port);

} // namespace qv
