/*
 * Drives a serial port through libserialport. lookUp() finds the port by name and hands the
 * library's record to a new object, which owns it until its destructor; open() and close() can be
 * repeated in between. m_open says whether the last open() gave a usable handle. Reading takes two
 * steps: a wait, whose success does not promise input, then readWaiting(), which asks how much is
 * there. Library failures pass through lastError(), and each method then narrows the kind to those
 * its caller needs to tell apart.
 */
#include "link/SerialPortTransport.h"

#include <libserialport.h>

#include <cerrno>
#include <poll.h>
#include <memory>

namespace qv {

namespace {

// Lets a unique_ptr free the configuration record on each way out of configure().
struct ConfigDeleter
{
    void operator()(sp_port_config *config) const { sp_free_config(config); }
};

} // namespace

std::unique_ptr<SerialPortTransport> SerialPortTransport::lookUp(const QString &portName, LinkError *error)
{
    sp_port *port = nullptr;
    const QByteArray name = portName.toLocal8Bit();
    // Whatever makes the look-up fail is reported as NoSuchPort. `error` may be null, and it is
    // left untouched on success, so the returned pointer is what tells the outcome.
    if (sp_get_port_by_name(name.constData(), &port) != SP_OK || !port) {
        if (error)
            *error = LinkError::make(LinkError::Kind::NoSuchPort, QStringLiteral("no serial port named %1").arg(portName));
        return nullptr;
    }
    return std::unique_ptr<SerialPortTransport>(new SerialPortTransport(portName, port));
}

SerialPortTransport::SerialPortTransport(QString portName, sp_port *port)
    : m_name(std::move(portName))
    , m_port(port)
{
}

SerialPortTransport::~SerialPortTransport()
{
    // The port must be closed while its record still exists; sp_free_port then releases the
    // record.
    close();
    sp_free_port(m_port);
}

// Call this straight after the failing library call, because another call in between may replace
// the error being read. The kind comes from the error code, while the message takes the library's
// own text when there is one; that text is allocated by the library and must go back to it.
LinkError SerialPortTransport::lastError(const QString &what) const
{
    const int err = sp_last_error_code();
    char *text = sp_last_error_message();
    LinkError error = LinkError::fromErrno(err, what, m_name);
    if (text) {
        error.message = QStringLiteral("%1 %2: %3").arg(what, m_name, QString::fromLocal8Bit(text).trimmed());
        sp_free_error_message(text);
    }
    return error;
}

LinkError SerialPortTransport::open(OpenMode mode)
{
    close();
    const sp_mode spMode = mode == OpenMode::WriteOnly ? SP_MODE_WRITE : SP_MODE_READ_WRITE;
    const sp_return result = sp_open(m_port, spMode);
    if (result != SP_OK) {
        // Only SP_ERR_FAIL comes with a system error code. Other results, such as SP_ERR_ARG,
        // leave nothing for lastError() to read, so they get a plain message.
        LinkError error = result == SP_ERR_FAIL ? lastError(QStringLiteral("open"))
                                                : LinkError::make(LinkError::Kind::NotOpen, QStringLiteral("open %1 failed").arg(m_name));
        // Missing permission and a missing port keep their kinds, as the user can act on them; the
        // rest become NotOpen, with the message kept.
        if (error.kind != LinkError::Kind::PermissionDenied && error.kind != LinkError::Kind::NoSuchPort)
            error.kind = LinkError::Kind::NotOpen;
        // sp_open may leave a half-open descriptor behind on failure.
        sp_close(m_port);
        return error;
    }
    // What decides is whether the port has a valid handle now.
    int handle = -1;
    m_open = sp_get_port_handle(m_port, &handle) == SP_OK && handle > 0;
    if (!m_open)
        return LinkError::make(LinkError::Kind::NotOpen, QStringLiteral("open %1 gave no handle").arg(m_name));
    return LinkError::none();
}

void SerialPortTransport::close()
{
    if (m_open) {
        sp_close(m_port);
        m_open = false;
    }
}

QString SerialPortTransport::usbProduct() const
{
    // The library owns this string and frees it with the port, so the caller gets a copy. It is
    // null for a port without a USB product, which gives an empty QString.
    const char *product = sp_get_port_usb_product(m_port);
    return product ? QString::fromLocal8Bit(product) : QString();
}

LinkError SerialPortTransport::configure(const PortSettings &settings)
{
    sp_port_config *raw = nullptr;
    if (sp_new_config(&raw) != SP_OK)
        return LinkError::make(LinkError::Kind::Failed, QStringLiteral("out of memory"));
    std::unique_ptr<sp_port_config, ConfigDeleter> config(raw);
    // DTR stays out of this record (SP_DTR_INVALID): a port without modem lines would refuse the
    // whole record, baud rate included. setDtr applies it separately.
    sp_set_config_baudrate(raw, settings.baudRate);
    // A fresh record marks its settings as "leave unchanged", so only the values set here are
    // applied to the port.
    sp_set_config_bits(raw, settings.dataBits);
    sp_set_config_parity(raw, SP_PARITY_NONE);
    sp_set_config_stopbits(raw, 1);
    if (sp_set_config(m_port, raw) != SP_OK) {
        LinkError error = lastError(QStringLiteral("configure"));
        error.kind = LinkError::Kind::Failed;
        return error;
    }
    return LinkError::none();
}

LinkError SerialPortTransport::setDtr(bool on)
{
    if (sp_set_dtr(m_port, on ? SP_DTR_ON : SP_DTR_OFF) != SP_OK) {
        // Read before lastError(), whose own library calls may change it. ENOTTY and EINVAL mean
        // that the port has no such line, and NotSupported lets a caller tell that from a real
        // failure.
        const int err = sp_last_error_code();
        LinkError error = lastError(QStringLiteral("set DTR on"));
        error.kind = (err == ENOTTY || err == EINVAL) ? LinkError::Kind::NotSupported : LinkError::Kind::Failed;
        return error;
    }
    return LinkError::none();
}

LinkError SerialPortTransport::discardInput()
{
    if (sp_flush(m_port, SP_BUF_INPUT) != SP_OK) {
        LinkError error = lastError(QStringLiteral("flush"));
        error.kind = LinkError::Kind::Failed;
        return error;
    }
    return LinkError::none();
}

LinkError SerialPortTransport::write(const char *data, qsizetype size, qsizetype &written)
{
    written = 0;
    if (size <= 0)
        return LinkError::none();
    // Takes what fits in the output buffer and returns that count, which may be less than `size`
    // or 0. The caller must send the rest: 20 bytes with 12 taken leave 8 to offer again. Only a
    // negative result is an error.
    const sp_return result = sp_nonblocking_write(m_port, data, size_t(size));
    if (result < 0) {
        LinkError error = lastError(QStringLiteral("write to"));
        // An unplugged device (ENXIO, ENODEV, EIO) stays told apart: the exchange ends for good.
        if (error.kind != LinkError::Kind::DeviceGone && error.kind != LinkError::Kind::NoSuchPort)
            error.kind = LinkError::Kind::Failed;
        return error;
    }
    written = qsizetype(result);
    return LinkError::none();
}

// A time-out also counts as success. An `ms` of 0 makes sp_wait wait without limit, whereas the
// poll() in waitForInputOrWake() returns at once for 0.
LinkError SerialPortTransport::waitForInput(int ms)
{
    sp_event_set *events = nullptr;
    if (sp_new_event_set(&events) != SP_OK)
        return LinkError::make(LinkError::Kind::Failed, QStringLiteral("out of memory"));
    LinkError result;
    if (sp_add_port_events(events, m_port, SP_EVENT_RX_READY) != SP_OK
        || sp_wait(events, unsigned(ms)) != SP_OK) {
        // The error is collected before the event set is freed, since freeing it could disturb the
        // error code. Both failing calls come through here, and the set is released on either
        // path.
        result = lastError(QStringLiteral("wait on"));
        if (result.kind != LinkError::Kind::DeviceGone)
            result.kind = LinkError::Kind::Failed;
    }
    sp_free_event_set(events);
    return result;
}

LinkError SerialPortTransport::waitForInputOrWake(int ms, int wakeFd)
{
    int fd = -1;
    // Without a wake descriptor or a port handle this becomes the plain wait, which nothing can
    // cut short before `ms` has passed.
    if (wakeFd < 0 || sp_get_port_handle(m_port, &fd) != SP_OK || fd < 0)
        return waitForInput(ms);
    // The same wait as sp_wait's, with the wake descriptor beside the port: what is waiting
    // afterwards decides (readWaiting), as after sp_wait.
    pollfd pfds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // A signal that interrupts poll() is treated like an early time-out: the caller finds nothing
    // to read and may wait again.
    if (::poll(pfds, 2, ms) < 0 && errno != EINTR) {
        LinkError error = LinkError::fromErrno(errno, QStringLiteral("wait on"), m_name);
        if (error.kind != LinkError::Kind::DeviceGone)
            error.kind = LinkError::Kind::Failed;
        return error;
    }
    if (pfds[0].revents & POLLNVAL)
        return LinkError::make(LinkError::Kind::Failed, QStringLiteral("%1 is not open").arg(m_name));
    return LinkError::none();
}

int SerialPortTransport::descriptor() const
{
    // Gives -1 while the port is closed, the value that tells a caller there is no descriptor to
    // watch. The number belongs to the library's port and must not be closed by the caller.
    int fd = -1;
    if (!m_open || sp_get_port_handle(m_port, &fd) != SP_OK)
        return -1;
    return fd;
}

LinkError SerialPortTransport::readWaiting(QByteArray &out)
{
    // sp_wait also returns on a time-out: what is waiting decides.
    const int waiting = sp_input_waiting(m_port);
    if (waiting < 0) {
        LinkError error = lastError(QStringLiteral("read from"));
        if (error.kind != LinkError::Kind::DeviceGone)
            error.kind = LinkError::Kind::Failed;
        return error;
    }
    if (waiting == 0)
        return LinkError::none();
    // The buffer is sized by the count just asked for and starts uninitialized, so only the `got`
    // bytes really read may be appended: with 12 waiting and 8 read, the last 4 are garbage. Bytes
    // that arrive after the count was taken stay for the next call.
    QByteArray buffer(waiting, Qt::Uninitialized);
    const int got = sp_nonblocking_read(m_port, buffer.data(), size_t(waiting));
    if (got < 0) {
        LinkError error = lastError(QStringLiteral("read from"));
        if (error.kind != LinkError::Kind::DeviceGone)
            error.kind = LinkError::Kind::Failed;
        return error;
    }
    out.append(buffer.constData(), got);
    return LinkError::none();
}

} // namespace qv
