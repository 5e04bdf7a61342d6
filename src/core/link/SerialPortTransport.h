#pragma once

#include "link/Transport.h"

#include <memory>

struct sp_port;

namespace qv {

// Reaches a real serial port through libserialport.
class SerialPortTransport : public Transport
{
public:
    // Looks the port up by name; null (and `error` set) when libserialport does not know it.
    static std::unique_ptr<SerialPortTransport> lookUp(const QString &portName, LinkError *error);
    ~SerialPortTransport() override;

    QString portName() const override { return m_name; }
    LinkError open(OpenMode mode) override;
    bool isOpen() const override { return m_open; }
    void close() override;
    QString usbProduct() const override;
    LinkError configure(const PortSettings &settings) override;
    LinkError setDtr(bool on) override;
    LinkError discardInput() override;
    LinkError write(const char *data, qsizetype size, qsizetype &written) override;
    LinkError waitForInput(int ms) override;
    LinkError waitForInputOrWake(int ms, int wakeFd) override;
    LinkError readWaiting(QByteArray &out) override;
    int descriptor() const override;

private:
    SerialPortTransport(QString portName, sp_port *port);
    LinkError lastError(const QString &what) const;

    QString m_name;
    sp_port *m_port = nullptr;
    bool m_open = false;
};

} // namespace qv
