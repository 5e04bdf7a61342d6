/*
 * Turns a port name into the transport that reaches it. A custom factory, when set, decides alone;
 * otherwise libserialport is asked first and a terminal device second. The factory sits in one
 * static object shared by createTransport and setTransportFactory, without a lock.
 */
#include "link/TransportFactory.h"

#include "link/PtyTransport.h"
#include "link/SerialPortTransport.h"

#include <QFileInfo>

namespace qv {

namespace {

TransportFactory &customFactory()
{
    static TransportFactory factory;
    return factory;
}

std::unique_ptr<Transport> defaultTransport(const QString &portName, LinkError *error)
{
    LinkError lookUpError;
    if (auto port = SerialPortTransport::lookUp(portName, &lookUpError))
        return port;
    // libserialport finds no pseudo-terminal; any other existing device node is tried as a terminal.
    const QFileInfo node(portName);
    // "/dev/pts/3" passes; a relative name such as "ttyUSB0", a directory or a regular file falls
    // through to the look-up error.
    if (node.isAbsolute() && node.exists() && !node.isDir() && !node.isFile())
        return std::make_unique<PtyTransport>(portName, productOverride(portName));
    if (error)
        *error = lookUpError;
    return nullptr;
}

} // namespace

std::unique_ptr<Transport> createTransport(const QString &portName, LinkError *error)
{
    if (customFactory())
        return customFactory()(portName, error);
    return defaultTransport(portName, error);
}

void setTransportFactory(TransportFactory factory)
{
    customFactory() = std::move(factory);
}

QString productOverrideVariable(const QString &portName)
{
    QString suffix = portName.toUpper();
    for (QChar &c : suffix) {
        // The ranges are spelled out because only ASCII may stay: a letter such as "É" becomes "_"
        // too.
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            c = QLatin1Char('_');
    }
    return QStringLiteral("QV_PORT_PRODUCT_") + suffix;
}

QString productOverride(const QString &portName)
{
    return qEnvironmentVariable(productOverrideVariable(portName).toLatin1().constData());
}

} // namespace qv
