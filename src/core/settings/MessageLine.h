#pragma once

#include <QObject>
#include <QString>

namespace qv {

// The red message line of a settings screen. Every message schedules its own clearing; a later
// message does not cancel an earlier clearing, so a message shown 3 s after another disappears
// 2 s later. The timers belong to this object and die with it.
class MessageLine : public QObject
{
    Q_OBJECT
public:
    explicit MessageLine(QObject *parent = nullptr, int clearAfterMs = 5000);

    const QString &text() const { return m_text; }
    void show(const QString &text);
    // A message with its own time on screen.
    void show(const QString &text, int clearAfterMs);
    // A failure the user must be able to read: it stays FailureShownMs, and clearings that earlier
    // messages scheduled leave it alone. The next message replaces it as usual.
    static constexpr int FailureShownMs = 10000;
    void showFailure(const QString &text);

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    int m_clearAfterMs;
    quint64 m_shown = 0;        // messages shown so far
    quint64 m_failureShown = 0; // the count when the last failure was shown

};

} // namespace qv
