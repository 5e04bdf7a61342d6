#pragma once

#include "link/LinkError.h"
#include "link/PortSettings.h"

#include <QByteArray>
#include <QString>

namespace qv {

enum class OpenMode { ReadWrite, WriteOnly };

// One way of reaching a serial port. The exchange logic above it is written once; a transport only
// opens, configures, writes, waits and reads. waitForInput and readWaiting run on the reader's worker
// thread while the exchange waits, never at the same time as the other calls.
class Transport
{
public:
    virtual ~Transport() = default;

    virtual QString portName() const = 0;
    virtual LinkError open(OpenMode mode) = 0;
    virtual bool isOpen() const = 0;
    // Closing a port that is not open does nothing.
    virtual void close() = 0;

    // The USB product string, or "" when the port has none.
    virtual QString usbProduct() const = 0;
    // Baud rate, data bits, no parity, one stop bit. DTR is set on its own, since a port without
    // modem lines would reject the whole configuration otherwise.
    virtual LinkError configure(const PortSettings &settings) = 0;
    // LinkError::Kind::NotSupported where the port has no modem lines.
    virtual LinkError setDtr(bool on) = 0;
    // Drops bytes that were waiting before this exchange began.
    virtual LinkError discardInput() = 0;
    // Non-blocking: writes what the port takes at once and sets `written` to that count (0 when
    // its output buffer is full). The exchange waits for room and writes the rest itself.
    virtual LinkError write(const char *data, qsizetype size, qsizetype &written) = 0;

    // Waits at most `ms` for received data; returning without data is not an error.
    virtual LinkError waitForInput(int ms) = 0;
    // Like waitForInput, but also returns as soon as the descriptor `wakeFd` becomes readable, so
    // the reader can end without sitting out its poll. A transport with nothing to poll on waits
    // the plain way.
    virtual LinkError waitForInputOrWake(int ms, int wakeFd)
    {
        (void)wakeFd;
        return waitForInput(ms);
    }
    // Appends every byte that is waiting now to `out` (possibly none).
    virtual LinkError readWaiting(QByteArray &out) = 0;
    // The open port's file descriptor, which the reader then watches on the event loop instead
    // of polling it from a worker thread; -1 when there is none to watch.
    virtual int descriptor() const { return -1; }
};

} // namespace qv
