#include "settings/LatestValueWriter.h"

#include <QCoroSignal>
#include <QPointer>

namespace qv {

LatestValueWriter::LatestValueWriter(Write write, QObject *parent)
    : QObject(parent)
    , m_write(std::move(write))
{
}

QCoro::Task<void> LatestValueWriter::submit(int value)
{
    m_pending = value;
    if (m_writing) {
        co_await qCoro(this, &LatestValueWriter::drained);
        co_return;
    }
    m_writing = true;
    QPointer<LatestValueWriter> self(this);
    while (m_pending) {
        const int next = *m_pending;
        m_pending.reset();
        co_await m_write(next);
        if (!self)
            co_return;
    }
    m_writing = false;
    Q_EMIT drained();
}

} // namespace qv
