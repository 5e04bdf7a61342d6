#pragma once

#include "link/LinkError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

class QSocketNotifier;

#include <atomic>
#include <deque>
#include <optional>
#include <thread>

namespace qv {

class Transport;

// The reader of an exchange: every byte waiting when the port becomes readable is one chunk, which
// the exchange takes in order of arrival. A transport with a descriptor is watched on the event
// loop (a socket notifier), so a request costs no thread and no hand-over between threads. One
// without (a test's scripted transport) is read by a worker thread that waits for input at most
// `pollMs` at a time and posts each chunk to the event loop; stop() wakes it through an eventfd,
// so an exchange ends as soon as its answer is in rather than one poll later. The transport must
// stay open until stop() has returned.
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
    void finished(); // the worker has ended (a reader without a descriptor)

private:
    void run();
    void readReady();
    void finishWith(LinkError error);
    void post(Event event);
    void wakeWorker();

    Transport &m_transport;
    const int m_pollMs;
    std::thread m_worker;
    QSocketNotifier *m_notifier = nullptr; // when the transport has a descriptor
    std::atomic<bool> m_stopRequested{false};
    int m_wakeFd = -1; // eventfd the worker polls beside the port; -1 when none could be made
    bool m_started = false;
    bool m_finished = false;
    std::deque<Event> m_events;
};

} // namespace qv
