#include "PtyServer.h"

#include "SimMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qv::sim {

namespace {

// A request without ";" ("version", "keyboard", "releaseWait") ends when the line stays quiet this long.
constexpr int CommandIdleMs = 20;
// Ordinary replies are cut at random places into chunks this far apart, so a dump of a few
// hundred lines arrives in many pieces well inside the tool's 1.5 s listening window.
constexpr int MaxChunkBytes = 48;
constexpr int MaxChunkGapMs = 6;
constexpr int SplitByteGapMs = 15;
constexpr int SplitAnswerGapMs = 20;
// The listening thread looks at the line at least this often.
constexpr int ReaderLookMs = 50;

} // namespace

PtyServer::PtyServer(SimOptions options, SimResponder &responder)
    : m_options(std::move(options))
    , m_responder(responder)
    , m_random(m_options.seed)
{
}

PtyServer::~PtyServer()
{
    stopReader();
    if (m_arrivedFd >= 0)
        ::close(m_arrivedFd);
    if (m_stopFd >= 0)
        ::close(m_stopFd);
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyServer::open(QString *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        *error = QStringLiteral("cannot name the pseudo-terminal");
        return false;
    }
    m_portName = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(m_portName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Raw line: no echo of replies back to the simulator, no line editing holding bytes back.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    // Packet mode tells the simulator when a client flushes its input, which every exchange does
    // right after opening: a reply still going out then belongs to an earlier exchange.
    int on = 1;
    ::ioctl(m_master, TIOCPKT, &on);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    if (!m_options.logFile.isEmpty()) {
        m_log.setFileName(m_options.logFile);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            *error = QStringLiteral("cannot write the log %1").arg(m_options.logFile);
            return false;
        }
    }
    if (!m_options.answerLogFile.isEmpty()) {
        m_answerLog.setFileName(m_options.answerLogFile);
        if (!m_answerLog.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            *error = QStringLiteral("cannot write the log %1").arg(m_options.answerLogFile);
            return false;
        }
    }
    if (!m_options.memoryOutFile.isEmpty())
        SimMemory::save(m_options.memoryOutFile, m_responder.cells(), m_responder.model().addressWidth);
    m_arrivedFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_arrivedFd < 0 || m_stopFd < 0) {
        *error = QStringLiteral("cannot create an event descriptor: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_reader = std::thread([this] { readLoop(); });
    return true;
}

int PtyServer::pollTimeoutMs() const
{
    using namespace std::chrono;
    Clock::time_point next = Clock::time_point::max();
    if (!m_output.empty())
        next = m_output.front().due;
    if (!m_input.isEmpty())
        next = std::min(next, m_lineFree + milliseconds(CommandIdleMs));
    if (next == Clock::time_point::max())
        return 1000;
    const auto left = duration_cast<milliseconds>(next - Clock::now()).count();
    return int(std::clamp<long long>(left + 1, 0, 1000));
}

int PtyServer::run()
{
    while (!m_vanished) {
        pollfd pfd{m_arrivedFd, POLLIN, 0};
        if (::poll(&pfd, 1, pollTimeoutMs()) < 0 && errno != EINTR)
            return 1;
        // Whatever came before this moment is taken first, so a late turn here never cuts a
        // command whose rest had arrived in time.
        const Clock::time_point now = Clock::now();
        takeArrivals();
        if (!m_vanished && !m_input.isEmpty() && now - m_lineFree >= std::chrono::milliseconds(CommandIdleMs))
            takeCommands(true, now);
        sendDue();
    }
    return 0;
}

void PtyServer::readLoop()
{
    char buffer[4096];
    for (;;) {
        // Looked now and then even when nothing comes, so an arrival's `since` is never much
        // older than the bytes unless this process was starved of the processor meanwhile.
        const Clock::time_point since = Clock::now();
        pollfd pfds[2] = {{m_master, POLLIN | POLLPRI, 0}, {m_stopFd, POLLIN, 0}};
        if (::poll(pfds, 2, ReaderLookMs) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (pfds[1].revents & POLLIN)
            return;
        bool any = false;
        for (;;) {
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                break; // EAGAIN: nothing more now
            // Stamped under the lock: the loop takes every arrival stamped before it looks.
            const std::lock_guard lock(m_arrivalsMutex);
            m_arrivals.push_back(Arrival{Clock::now(), since, QByteArray(buffer, qsizetype(got))});
            any = true;
        }
        if (any) {
            const eventfd_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_arrivedFd, &one, sizeof one);
        }
    }
}

void PtyServer::stopReader()
{
    if (!m_reader.joinable())
        return;
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    m_reader.join();
}

void PtyServer::takeArrivals()
{
    eventfd_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(m_arrivedFd, &count, sizeof count); // non-blocking
    std::deque<Arrival> arrivals;
    {
        const std::lock_guard lock(m_arrivalsMutex);
        arrivals.swap(m_arrivals);
    }
    for (const Arrival &arrival : arrivals) {
        if (m_vanished)
            return;
        arrived(arrival);
    }
}

void PtyServer::arrived(const Arrival &arrival)
{
    const QByteArray &packet = arrival.packet;
    if (packet.at(0) != TIOCPKT_DATA) {
        if (packet.at(0) & TIOCPKT_FLUSHREAD) {
            if (m_ownFlushes > 0) {
                --m_ownFlushes;
            } else {
                // A client has just opened the port. A real port's close before it let what was
                // queued drain (or dropped it), so nothing of the earlier writer is still on the
                // line: only a pseudo-terminal, quicker than any line, leaves that behind.
                m_lineFree = std::min(m_lineFree, arrival.at);
                if (!m_options.keepReplies)
                    cancelReplies();
            }
        }
        return;
    }
    // A request without ";" ended where the line went quiet, even if this side was busy then.
    if (!m_input.isEmpty() && arrival.at - m_lineFree >= std::chrono::milliseconds(CommandIdleMs))
        takeCommands(true, arrival.at);
    if (m_vanished)
        return;
    const qsizetype count = packet.size() - 1;
    m_input.append(packet.constData() + 1, count);
    m_lineFree = std::max(m_lineFree, arrival.at) + count * byteTime();
    m_commandSince = arrival.since;
    takeCommands(false, arrival.at);
}

void PtyServer::takeCommands(bool idle, Clock::time_point at)
{
    qsizetype end;
    while (!m_vanished && (end = m_input.indexOf(';')) >= 0) {
        const QString command = QString::fromLatin1(m_input.left(end + 1));
        m_input.remove(0, end + 1);
        handleCommand(command, at);
    }
    if (idle && !m_vanished && !m_input.isEmpty()) {
        const QString command = QString::fromLatin1(m_input);
        m_input.clear();
        handleCommand(command, m_lineFree + std::chrono::milliseconds(CommandIdleMs));
    }
}

void PtyServer::handleCommand(const QString &command, Clock::time_point endedAt)
{
    if (m_options.vanishAfter >= 0 && m_commandCount >= m_options.vanishAfter) {
        logCommand(command);
        vanish();
        return;
    }
    ++m_commandCount;
    // A new command makes whatever is still going out, or still unread, a thing of the past.
    cancelReplies();
    if (::tcflush(m_slave, TCIFLUSH) == 0)
        ++m_ownFlushes;

    const SimResponder::Reply reply = m_responder.handle(command);
    if (reply.memoryChanged && !m_options.memoryOutFile.isEmpty())
        SimMemory::save(m_options.memoryOutFile, m_responder.cells(), m_responder.model().addressWidth);
    // Logged once the memory file is up to date, so a test that sees the command sees its effect.
    logCommand(command);
    if (reply.memoryChanged && m_options.busyMs > 0) {
        // Writing its memory: the receiver still hears the line (and notes its pauses), but
        // nothing is taken or answered meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.busyMs));
        m_busyUntil = Clock::now();
    }
    if (reply.bytes.isEmpty() || m_options.silent)
        return;
    QByteArray bytes = reply.bytes;
    if (m_options.garbage)
        bytes = QByteArray("?#~x!garbage~#?\r\n");
    schedule(bytes, reply.dump);
    m_awaited = Awaited{m_loggedCount - 1, endedAt, std::min(m_commandSince, endedAt),
                        std::max(endedAt, m_busyUntil) + std::chrono::milliseconds(m_options.delayMs)};
}

void PtyServer::noteAnswer(Clock::time_point at)
{
    // One line per answered request: its line in the command log, how long at most the client
    // had no byte of the answer after writing the request (until the first byte went out, or
    // until the answer was dropped unsent; counted from when the line was last seen empty before
    // the request's last bytes, since a starved simulator notes their arrival late), and how much
    // of the time after the request's end the options asked for. A test tells from it a request
    // the tool asked again because a starved simulator answered late.
    if (!m_awaited)
        return;
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const Awaited awaited = *std::exchange(m_awaited, std::nullopt);
    if (!m_answerLog.isOpen())
        return;
    const auto waited = duration_cast<milliseconds>(at - awaited.since).count();
    const auto planned = duration_cast<milliseconds>(awaited.plannedAt - awaited.endedAt).count();
    m_answerLog.write(QByteArray::number(awaited.index) + '\t' + QByteArray::number(qint64(waited)) + '\t'
                      + QByteArray::number(qint64(planned)) + '\n');
    m_answerLog.flush();
}

void PtyServer::schedule(const QByteArray &reply, bool dump)
{
    using namespace std::chrono;
    Clock::time_point due = Clock::now() + milliseconds(m_options.delayMs);
    std::uniform_int_distribution<int> size(1, MaxChunkBytes);
    std::uniform_int_distribution<int> gap(1, MaxChunkGapMs);
    qsizetype at = 0;
    while (at < reply.size()) {
        qsizetype length = reply.size() - at;
        int gapMs = 0;
        if (m_options.splitBytes) {
            length = 1;
            gapMs = m_options.chunkGapMs >= 0 ? m_options.chunkGapMs : SplitByteGapMs;
        } else if (m_options.splitAnswers && !dump && reply.size() > 1) {
            // The first half now, the rest one gap later: a USB link that hands an answer over
            // in two transfers.
            length = at == 0 ? reply.size() / 2 : length;
            gapMs = m_options.chunkGapMs >= 0 ? m_options.chunkGapMs : SplitAnswerGapMs;
        } else if (dump) {
            length = std::min<qsizetype>(length, size(m_random));
            gapMs = m_options.chunkGapMs >= 0 ? m_options.chunkGapMs : gap(m_random);
        }
        m_output.push_back(Pending{due, reply.mid(at, length)});
        at += length;
        due += milliseconds(gapMs);
    }
}

void PtyServer::sendDue()
{
    const Clock::time_point now = Clock::now();
    while (!m_vanished && !m_output.empty() && m_output.front().due <= now) {
        QByteArray &bytes = m_output.front().bytes;
        qsizetype length = bytes.size();
        const bool cutOff = m_options.vanishAfterBytes >= 0 && m_sentBytes + length >= m_options.vanishAfterBytes;
        if (cutOff)
            length = qsizetype(m_options.vanishAfterBytes - m_sentBytes);
        const ssize_t written = length > 0 ? ::write(m_master, bytes.constData(), size_t(length)) : 0;
        if (written < 0 && errno == EAGAIN)
            return; // the line is full: try again on the next turn
        if (written > 0) {
            m_sentBytes += written;
            noteAnswer(now);
        }
        if (written > 0 && written < length) {
            bytes.remove(0, written);
            continue;
        }
        if (cutOff) {
            // Unplugged in the middle of a reply: a hang-up discards unread input, so give the
            // client a moment to read what went out, then go.
            waitUntilRead(500);
            vanish();
            return;
        }
        m_output.pop_front();
    }
}

void PtyServer::waitUntilRead(int limitMs)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
    int waiting = 0;
    while (::ioctl(m_slave, TIOCINQ, &waiting) == 0 && waiting > 0 && Clock::now() < end)
        ::usleep(2000);
}

PtyServer::Clock::duration PtyServer::byteTime() const
{
    // The rate the client set on the port (9600 unless the board is one that runs faster), ten
    // bits a byte with start and stop bits.
    termios tio{};
    speed_t speed = B9600;
    if (::tcgetattr(m_slave, &tio) == 0)
        speed = ::cfgetispeed(&tio);
    int baud = 9600;
    switch (speed) {
    case B19200: baud = 19200; break;
    case B38400: baud = 38400; break;
    case B57600: baud = 57600; break;
    case B115200: baud = 115200; break;
    case B230400: baud = 230400; break;
    default: break;
    }
    return std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(10'000'000 / baud));
}

void PtyServer::cancelReplies()
{
    noteAnswer(Clock::now());
    m_output.clear();
}

void PtyServer::logCommand(const QString &command)
{
    ++m_loggedCount;
    if (!m_log.isOpen())
        return;
    m_log.write(command.toLatin1() + '\n');
    m_log.flush();
}

void PtyServer::vanish()
{
    stopReader();
    // Closing both ends makes the port disappear: a client reading now sees the line hung up.
    ::close(m_slave);
    ::close(m_master);
    m_slave = m_master = -1;
    m_vanished = true;
}

} // namespace qv::sim
