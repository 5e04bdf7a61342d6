#pragma once

#include "link/LinkError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <atomic>
#include <deque>
#include <optional>
#include <thread>

namespace qv {

class Transport;

// The background reader of an exchange: a worker thread waits for input at most `pollMs` at a
// time, reads every byte waiting and posts it as one chunk to the event loop, where the exchange
// takes the chunks in order of arrival. stop() wakes the worker through an eventfd, so an exchange
// ends as soon as its answer is in rather than one poll later. The transport must stay open until
// stop() has returned.
class PortReader : public QObject
{
    Q_OBJECT
public:
    struct Event
    {
        QByteArray chunk;  // the bytes of one chunk, when error.ok()
        LinkError error;   // a failure the worker ran into; the worker has ended then
    };

    explicit PortReader(Transport &transport, int pollMs = 10, QObject *parent = nullptr);
    ~PortReader() override;

    void start();
    // Asks the worker to end and resumes once it has, without blocking the event loop.
    QCoro::Task<void> stop();

    // The next event, waiting at most `timeoutMs` of real time; nothing on time-out or when the
    // worker has ended with nothing left.
    QCoro::Task<std::optional<Event>> next(int timeoutMs);
    // Takes every event that has arrived so far.
    std::deque<Event> takeAll();

Q_SIGNALS:
    void arrived();
    void finished();

private:
    void run();
    void post(Event event);
    void wakeWorker();

    Transport &m_transport;
    const int m_pollMs;
    std::thread m_worker;
    std::atomic<bool> m_stopRequested{false};
    int m_wakeFd = -1; // eventfd the worker polls beside the port; -1 when none could be made
    bool m_finished = false;
    std::deque<Event> m_events;
};

} // namespace qv
