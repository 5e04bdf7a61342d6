#pragma once

#include "link/Transport.h"

#include <QCoroTask>

#include <memory>

namespace qv {

// How long a write may wait for a port that takes no more bytes before it fails.
inline constexpr int WriteStallLimitMs = 2000;

// The steps common to every exchange: find the transport for the port name, open it in the
// operation's mode, discard stale input, configure it and write. Closes the port when destroyed,
// so every way out of an exchange leaves the port closed.
class Exchange
{
public:
    enum class Opened { Yes, No, Error };

    explicit Exchange(QString portName);
    ~Exchange();

    // Opens and configures. No: the port did not open (lookup or open refused); Error: a serial
    // failure on the open port. error() tells which.
    Opened open(OpenMode mode);
    // Opens only (SerialWritePrepare waits between opening and configuring).
    Opened openOnly(OpenMode mode);
    // open(mode); a serial failure on the open port goes to the link console after
    // `errorPrefix`, a port that did not open is left to lastPortError. True when open.
    bool openReporting(OpenMode mode, const QString &errorPrefix);
    // openReporting(), then writeAll(bytes), reporting a failed write the same way. True when
    // every byte went out.
    QCoro::Task<bool> openAndWrite(OpenMode mode, QByteArray bytes, QString errorPrefix);
    LinkError configure();
    // The one way bytes reach a port. Keeps the pause after an unterminated request on this port
    // first (dropping what arrived meanwhile), then writes every byte, waiting on the event loop
    // while the port's output buffer is full. Fails when the port takes nothing for
    // WriteStallLimitMs or the whole write outlasts its bound (twice its time on the line, plus
    // that limit).
    QCoro::Task<LinkError> writeAll(QByteArray bytes);
    void close();

    bool isOpen() const { return m_transport && m_transport->isOpen(); }
    Transport *transport() { return m_transport.get(); }
    const LinkError &error() const { return m_error; }
    QString portName() const { return m_portName; }

private:
    QCoro::Task<void> waitForRoom(int ms);
    LinkError writeFailure(LinkError error);

    QString m_portName;
    std::unique_ptr<Transport> m_transport;
    LinkError m_error;
};

} // namespace qv
