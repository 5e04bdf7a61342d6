#pragma once

#include "link/Transport.h"

namespace qv {

// Reaches a terminal device through POSIX termios. libserialport cannot open pseudo-terminals,
// which is where the device simulator lives; every real port goes through SerialPortTransport.
class PtyTransport : public Transport
{
public:
    // A pseudo-terminal has no USB product; `usbProduct` stands in for it (see TransportFactory).
    PtyTransport(QString portName, QString usbProduct);
    ~PtyTransport() override;

    QString portName() const override { return m_name; }
    LinkError open(OpenMode mode) override;
    bool isOpen() const override { return m_fd >= 0; }
    int descriptor() const override { return m_fd; }
    void close() override;
    QString usbProduct() const override { return m_product; }
    LinkError configure(const PortSettings &settings) override;
    LinkError setDtr(bool on) override;
    LinkError discardInput() override;
    LinkError write(const char *data, qsizetype size, qsizetype &written) override;
    LinkError waitForInput(int ms) override;
    LinkError waitForInputOrWake(int ms, int wakeFd) override;
    LinkError readWaiting(QByteArray &out) override;

private:
    QString m_name;
    QString m_product;
    int m_fd = -1;
};

} // namespace qv
