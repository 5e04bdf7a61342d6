#include "link/PortReader.h"

#include "link/Transport.h"
#include "platform/EventWait.h"

#include <QCoroSignal>
#include <QMetaObject>
#include <QSocketNotifier>

#include <chrono>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qv {

PortReader::PortReader(Transport &transport, int pollMs, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_pollMs(pollMs)
{
}

PortReader::~PortReader()
{
    // Normally stop() has run; on an early exit the worker is ended here.
    m_stopRequested = true;
    wakeWorker();
    if (m_worker.joinable())
        m_worker.join();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void PortReader::start()
{
    if (m_started)
        return;
    m_started = true;
    if (const int fd = m_transport.descriptor(); fd >= 0) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &PortReader::readReady);
        return;
    }
    // Without an eventfd the worker still ends, one poll after stop().
    if (m_wakeFd < 0)
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_worker = std::thread([this] { run(); });
}

void PortReader::wakeWorker()
{
    if (m_wakeFd < 0)
        return;
    const eventfd_t one = 1;
    // Only the counter's becoming non-zero matters; a full counter is already a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void PortReader::run()
{
    while (!m_stopRequested) {
        LinkError error = m_transport.waitForInputOrWake(m_pollMs, m_wakeFd);
        QByteArray chunk;
        if (error.ok() && !m_stopRequested)
            error = m_transport.readWaiting(chunk);
        if (!error.ok()) {
            post(Event{{}, error});
            break;
        }
        if (!chunk.isEmpty())
            post(Event{chunk, {}});
    }
    // Posted events reach the event loop in order, so "finished" comes after the last chunk.
    QMetaObject::invokeMethod(this, [this] {
        m_finished = true;
        Q_EMIT finished();
    }, Qt::QueuedConnection);
}

void PortReader::readReady()
{
    if (m_finished)
        return;
    QByteArray chunk;
    const LinkError error = m_transport.readWaiting(chunk);
    if (!error.ok()) {
        finishWith(error);
        return;
    }
    if (!chunk.isEmpty()) {
        m_events.push_back(Event{chunk, {}});
        Q_EMIT arrived();
        return;
    }
    // Readable with nothing to read: the end of a port that was hung up (a pseudo-terminal whose
    // other side closed reads as end of file), which would otherwise wake the loop for ever.
    pollfd pfd{m_transport.descriptor(), POLLIN, 0};
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
        finishWith(LinkError::make(LinkError::Kind::DeviceGone,
                                   QStringLiteral("%1 was hung up").arg(m_transport.portName())));
}

void PortReader::finishWith(LinkError error)
{
    m_notifier->setEnabled(false);
    m_events.push_back(Event{{}, std::move(error)});
    m_finished = true;
    // arrived() alone: a second signal here would resume an awaiting next() twice.
    Q_EMIT arrived();
}

void PortReader::post(Event event)
{
    // Queued to this object: if it is destroyed first, Qt drops the pending call with it.
    QMetaObject::invokeMethod(this, [this, event = std::move(event)] {
        m_events.push_back(event);
        Q_EMIT arrived();
    }, Qt::QueuedConnection);
}

QCoro::Task<void> PortReader::stop()
{
    if (m_notifier) {
        // Nothing more is read (before the exchange closes the port); what came stays to be taken.
        delete m_notifier;
        m_notifier = nullptr;
        m_finished = true;
        co_return;
    }
    m_stopRequested = true;
    wakeWorker();
    if (!m_worker.joinable())
        co_return;
    if (!m_finished)
        co_await qCoro(this, &PortReader::finished);
    m_worker.join();
}

QCoro::Task<std::optional<PortReader::Event>> PortReader::next(int timeoutMs)
{
    if (m_events.empty()) {
        if (m_finished || !m_started)
            co_return std::nullopt;
        // Whichever comes first: a chunk, the worker's end, or the time limit.
        EventWait wait(timeoutMs);
        QObject::connect(this, &PortReader::arrived, &wait, &EventWait::wake);
        QObject::connect(this, &PortReader::finished, &wait, &EventWait::wake);
        co_await wait.ended();
    }
    if (m_events.empty())
        co_return std::nullopt;
    Event event = m_events.front();
    m_events.pop_front();
    co_return event;
}

std::deque<PortReader::Event> PortReader::takeAll()
{
    std::deque<Event> all;
    all.swap(m_events);
    return all;
}

} // namespace qv
