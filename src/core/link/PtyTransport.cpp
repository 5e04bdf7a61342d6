/*
 * Drives a terminal device with plain POSIX calls on one descriptor, m_fd, where -1 means closed
 * and makes the input, output and settings calls return an error. After open() and configure(), a
 * caller writes, waits for input with poll(), and drains what has come with readWaiting(). The
 * descriptor is non-blocking, so waiting happens in the wait calls and not in reads or writes.
 * System errors become LinkError kinds, with a lost device kept apart from general failures when
 * reading and writing.
 */
#include "link/PtyTransport.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qv {

namespace {

// A rate that is not listed falls back to 9600 without an error; 250000, for example, gives B9600.
speed_t speedFor(int baudRate)
{
    switch (baudRate) {
    case 115200: return B115200;
    case 57600: return B57600;
    case 38400: return B38400;
    case 19200: return B19200;
    case 1200: return B1200; // the touch that restarts a board into its boot loader
    default: return B9600;
    }
}

LinkError notOpen(const QString &name)
{
    return LinkError::make(LinkError::Kind::Failed, QStringLiteral("port %1 is not open").arg(name));
}

} // namespace

PtyTransport::PtyTransport(QString portName, QString usbProduct)
    : m_name(std::move(portName))
    , m_product(std::move(usbProduct))
{
}

PtyTransport::~PtyTransport()
{
    close();
}

LinkError PtyTransport::open(OpenMode mode)
{
    // Opening again first drops the old descriptor, which would otherwise leak when m_fd is
    // overwritten.
    close();
    const int access = mode == OpenMode::WriteOnly ? O_WRONLY : O_RDWR;
    const QByteArray path = m_name.toLocal8Bit();
    // O_NOCTTY keeps the device from becoming the process's controlling terminal, O_NONBLOCK makes
    // reads and writes return at once, and O_CLOEXEC keeps the descriptor out of programs the
    // process starts.
    m_fd = ::open(path.constData(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        LinkError error = LinkError::fromErrno(errno, QStringLiteral("open"), m_name);
        if (error.kind != LinkError::Kind::PermissionDenied && error.kind != LinkError::Kind::NoSuchPort)
            error.kind = LinkError::Kind::NotOpen;
        return error;
    }
    // An ordinary file opens without trouble too, so the path is checked before any terminal call
    // relies on it.
    if (!::isatty(m_fd)) {
        ::close(m_fd);
        m_fd = -1;
        return LinkError::make(LinkError::Kind::NotOpen, QStringLiteral("%1 is not a serial port").arg(m_name));
    }
    return LinkError::none();
}

void PtyTransport::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Of the settings only the baud rate is read: the frame is fixed at 8 data bits, no parity and 1
// stop bit, and DTR is left to setDtr().
LinkError PtyTransport::configure(const PortSettings &settings)
{
    if (m_fd < 0)
        return notOpen(m_name);
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return LinkError::fromErrno(errno, QStringLiteral("tcgetattr"), m_name);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem status lines, and CREAD turns the receiver on.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read does not wait for a first byte or for a gap between bytes.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speedFor(settings.baudRate));
    ::cfsetospeed(&tio, speedFor(settings.baudRate));
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        LinkError error = LinkError::fromErrno(errno, QStringLiteral("tcsetattr"), m_name);
        error.kind = LinkError::Kind::Failed;
        return error;
    }
    return LinkError::none();
}

LinkError PtyTransport::setDtr(bool on)
{
    if (m_fd < 0)
        return notOpen(m_name);
    int bits = TIOCM_DTR;
    if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
        // Saved first, since the calls that build the error may change errno before it is tested.
        // ENOTTY and EINVAL, the answers of a terminal without modem lines, keep the kind
        // fromErrno chose.
        const int err = errno;
        LinkError error = LinkError::fromErrno(err, QStringLiteral("set DTR on"), m_name);
        if (err != ENOTTY && err != EINVAL)
            error.kind = LinkError::Kind::Failed;
        return error;
    }
    return LinkError::none();
}

LinkError PtyTransport::discardInput()
{
    if (m_fd < 0)
        return notOpen(m_name);
    if (::tcflush(m_fd, TCIFLUSH) != 0) {
        LinkError error = LinkError::fromErrno(errno, QStringLiteral("flush"), m_name);
        error.kind = LinkError::Kind::Failed;
        return error;
    }
    return LinkError::none();
}

// Success does not mean that all was sent: with 20 bytes and room for 12, `written` is 12 and the
// caller must offer the remaining 8 again. It is 0 when the buffer is full.
LinkError PtyTransport::write(const char *data, qsizetype size, qsizetype &written)
{
    written = 0;
    if (m_fd < 0)
        return notOpen(m_name);
    if (size <= 0)
        return LinkError::none();
    for (;;) {
        const ssize_t got = ::write(m_fd, data, size_t(size));
        if (got >= 0) {
            written = qsizetype(got);
            return LinkError::none();
        }
        if (errno == EINTR)
            continue;
        // The output buffer is full: nothing taken now, the exchange waits for room.
        if (errno == EAGAIN)
            return LinkError::none();
        LinkError error = LinkError::fromErrno(errno, QStringLiteral("write to"), m_name);
        if (error.kind != LinkError::Kind::DeviceGone)
            error.kind = LinkError::Kind::Failed;
        return error;
    }
}

LinkError PtyTransport::waitForInput(int ms)
{
    return waitForInputOrWake(ms, -1);
}

// Success only says that the wait is over: input, a wake-up, a time-out and an interrupting signal
// all return no error, and readWaiting() shows whether bytes came. The wake descriptor is not
// drained here.
LinkError PtyTransport::waitForInputOrWake(int ms, int wakeFd)
{
    if (m_fd < 0)
        return notOpen(m_name);
    // A negative descriptor is ignored by poll().
    pollfd pfds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = ::poll(pfds, 2, ms);
    if (ready < 0 && errno != EINTR)
        return LinkError::fromErrno(errno, QStringLiteral("wait on"), m_name);
    const short revents = pfds[0].revents;
    // A hang-up can arrive together with unread bytes. While POLLIN is set it is not reported, so
    // the last answer can still be read; a later wait without input reports the device as gone.
    if (ready > 0 && (revents & (POLLHUP | POLLERR | POLLNVAL)) && !(revents & POLLIN))
        return LinkError::make(LinkError::Kind::DeviceGone, QStringLiteral("%1 was hung up").arg(m_name));
    return LinkError::none();
}

LinkError PtyTransport::readWaiting(QByteArray &out)
{
    if (m_fd < 0)
        return notOpen(m_name);
    // Reads until nothing is left, at most 4096 bytes at a time, so a burst of 5000 takes at least
    // two reads. Bytes appended before a failure stay in `out`.
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, qsizetype(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return LinkError::none();
        // With VMIN at 0, zero bytes mean that nothing is waiting, the same outcome as EAGAIN
        // above.
        if (got == 0)
            return LinkError::none();
        LinkError error = LinkError::fromErrno(errno, QStringLiteral("read from"), m_name);
        if (error.kind != LinkError::Kind::DeviceGone)
            error.kind = LinkError::Kind::Failed;
        return error;
    }
}

} // namespace qv
