#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

namespace qv {

// Follows the stick's raw position while the stick adjustment screen is idle: one "xSTK;" and
// one "ySTK;" every `intervalMs`. The next pair is asked for only once the last one has been
// answered (or given up), so requests never pile up behind a slow or silent device; the pause
// between pairs is real time, not a protocol wait. Stopping lets a request in flight end but
// asks nothing more.
class StickMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 250;

    explicit StickMonitor(QString portName, QObject *parent = nullptr, int intervalMs = DefaultIntervalMs);

    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    // A request of this monitor is under way (or waiting for the port).
    bool isAsking() const { return m_asking; }

    // The last pair read; NoAnswer (65535) on an axis that did not answer. Both NoAnswer
    // before the first pair.
    int x() const { return m_x; }
    int y() const { return m_y; }

Q_SIGNALS:
    // A new pair has been read.
    void positionChanged(int x, int y);

private:
    QCoro::Task<void> askPair();

    QString m_portName;
    QTimer m_timer;
    bool m_running = false;
    bool m_asking = false;
    int m_x;
    int m_y;
};

} // namespace qv
