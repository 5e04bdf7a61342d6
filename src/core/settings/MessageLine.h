#pragma once

#include <QObject>
#include <QString>

namespace qv {

// The message line of a screen. Each message replaces the one before and stays its own time
// (ShownMs unless told otherwise), so the next action's message, not an earlier timer, takes
// it away. A failure is marked as one, so the screen shows it in its error colour and everything
// else in a calm one; a message the user may need to copy (a folder path, a tool's output) stays
// until dismissed. The timers belong to this object and die with it.
class MessageLine : public QObject
{
    Q_OBJECT
public:
    enum class Tone { Calm, Failure };
    static constexpr int ShownMs = 8000;
    // A failure must be readable to the end, and say what to do next.
    static constexpr int FailureShownMs = 10000;

    explicit MessageLine(QObject *parent = nullptr, int clearAfterMs = ShownMs);

    const QString &text() const { return m_text; }
    Tone tone() const { return m_tone; }
    bool isFailure() const { return m_tone == Tone::Failure; }
    // Shown until dismiss() or the next message.
    bool staysUntilDismissed() const { return m_untilDismissed; }

    void show(const QString &text);
    // A message with its own time on screen.
    void show(const QString &text, int clearAfterMs, Tone tone = Tone::Calm);
    void showFailure(const QString &text);
    void showUntilDismissed(const QString &text, Tone tone);
    void dismiss();

Q_SIGNALS:
    void changed();

private:
    void replace(const QString &text, Tone tone, bool untilDismissed);

    QString m_text;
    Tone m_tone = Tone::Calm;
    bool m_untilDismissed = false;
    int m_clearAfterMs;
    quint64 m_shown = 0; // messages shown so far: a clearing only takes away its own message
};

} // namespace qv
