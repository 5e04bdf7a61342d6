/*
 * Repeats a pair of stick questions, X then Y, for as long as the monitor runs. setRunning starts
 * the first pair, and a finished pair starts a single-shot timer that asks for the next, so pairs
 * do not overlap. After each await the code first checks that the monitor still exists.
 */
#include "device/StickMonitor.h"

#include "link/SerialOps.h"

#include <QPointer>

namespace qv {

namespace {

const QString XRequest = QStringLiteral("xSTK;");
const QString YRequest = QStringLiteral("ySTK;");

// Builds the exchange's by-value arguments outside the coroutine frame (see StickCalibration).
QCoro::Task<int> askReading(const QString &portName, const QString &request)
{
    return paramUpdate(PortHandle{portName}, request);
}

} // namespace

StickMonitor::StickMonitor(QString portName, QObject *parent, int intervalMs)
    : QObject(parent)
    , m_portName(std::move(portName))
    , m_x(NoAnswer)
    , m_y(NoAnswer)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { askPair(); });
}

void StickMonitor::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (!running) {
        m_timer.stop();
        return;
    }
    // A pair still under way re-arms the timer when it ends.
    if (!m_asking)
        askPair();
}

QCoro::Task<void> StickMonitor::askPair()
{
    if (m_asking || !m_running)
        co_return;
    QPointer<StickMonitor> self(this);
    const QString portName = m_portName;
    m_asking = true;
    const int x = co_await askReading(portName, XRequest);
    if (!self)
        co_return;
    // Stopped while X was under way: Y is not asked and the X just read is dropped, so m_x and m_y
    // keep the previous pair.
    if (!m_running) {
        m_asking = false;
        co_return;
    }
    const int y = co_await askReading(portName, YRequest);
    if (!self)
        co_return;
    m_asking = false;
    m_x = x;
    m_y = y;
    Q_EMIT positionChanged(x, y);
    // A slot on the signal may have deleted or stopped the monitor.
    if (self && m_running)
        m_timer.start();
}

} // namespace qv
