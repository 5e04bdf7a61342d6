#include "settings/MessageLine.h"

#include <QTimer>

namespace qv {

MessageLine::MessageLine(QObject *parent, int clearAfterMs)
    : QObject(parent)
    , m_clearAfterMs(clearAfterMs)
{
}

void MessageLine::show(const QString &text)
{
    show(text, m_clearAfterMs);
}

void MessageLine::show(const QString &text, int clearAfterMs)
{
    m_text = text;
    const quint64 shown = ++m_shown;
    Q_EMIT changed();
    QTimer::singleShot(clearAfterMs, this, [this, shown] {
        if (shown < m_failureShown)
            return;
        m_text.clear();
        Q_EMIT changed();
    });
}

void MessageLine::showFailure(const QString &text)
{
    m_failureShown = m_shown + 1;
    show(text, FailureShownMs);
}

} // namespace qv
