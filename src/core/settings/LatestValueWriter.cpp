/*
 * The first submit of a run loops until m_pending stays empty; those arriving meanwhile only
 * overwrite m_pending and wait for drained().
 */
#include "settings/LatestValueWriter.h"

#include <QCoroSignal>
#include <QPointer>

namespace qv {

LatestValueWriter::LatestValueWriter(Write write, QObject *parent)
    : QObject(parent)
    , m_write(std::move(write))
{
}

QCoro::Task<bool> LatestValueWriter::submit(int value)
{
    m_pending = value;
    if (m_writing) {
        co_await qCoro(this, &LatestValueWriter::drained);
        co_return m_lastWritten;
    }
    m_writing = true;
    QPointer<LatestValueWriter> self(this);
    bool written = false;
    while (m_pending) {
        const int next = *m_pending;
        // Emptied before the write, so a value submitted during it refills m_pending and the loop
        // goes round again.
        m_pending.reset();
        written = co_await m_write(next);
        if (!self)
            co_return false;
    }
    m_lastWritten = written;
    m_writing = false;
    Q_EMIT drained();
    co_return written;
}

} // namespace qv
