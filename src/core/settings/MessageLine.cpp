/*
 * Holds one text with its tone and clears timed texts by a single-shot timer. Each new text goes
 * through replace(), whose count ties a timer to its own text.
 */
#include "settings/MessageLine.h"

#include <QTimer>

namespace qv {

MessageLine::MessageLine(QObject *parent, int clearAfterMs)
    : QObject(parent)
    , m_clearAfterMs(clearAfterMs)
{
}

void MessageLine::replace(const QString &text, Tone tone, bool untilDismissed)
{
    m_text = text;
    m_tone = tone;
    m_untilDismissed = untilDismissed;
    ++m_shown;
    Q_EMIT changed();
}

void MessageLine::show(const QString &text)
{
    show(text, m_clearAfterMs);
}

void MessageLine::show(const QString &text, int clearAfterMs, Tone tone)
{
    replace(text, tone, false);
    // If B replaces A, m_shown goes from 1 to 2; A's timer still holds 1 and leaves B alone.
    const quint64 shown = m_shown;
    QTimer::singleShot(clearAfterMs, this, [this, shown] {
        if (shown != m_shown)
            return;
        m_text.clear();
        m_tone = Tone::Calm;
        Q_EMIT changed();
    });
}

void MessageLine::showFailure(const QString &text)
{
    // A default of 12000 ms would win over FailureShownMs; the usual 8000 is raised to 10000.
    show(text, std::max(FailureShownMs, m_clearAfterMs), Tone::Failure);
}

void MessageLine::showUntilDismissed(const QString &text, Tone tone)
{
    replace(text, tone, true);
}

void MessageLine::dismiss()
{
    if (m_text.isEmpty())
        return;
    replace(QString(), Tone::Calm, false);
}

} // namespace qv
