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
    Q_EMIT changed();
    QTimer::singleShot(clearAfterMs, this, [this] {
        m_text.clear();
        Q_EMIT changed();
    });
}

} // namespace qv
