#pragma once

#include "link/Transport.h"

#include <functional>
#include <memory>

namespace qv {

// Makes the transport for a port name; null (with `error` set) when the name leads nowhere.
using TransportFactory = std::function<std::unique_ptr<Transport>(const QString &portName, LinkError *error)>;

// libserialport for every port it knows; POSIX termios for terminal devices it cannot reach
// (pseudo-terminals, where the device simulator lives).
std::unique_ptr<Transport> createTransport(const QString &portName, LinkError *error);

// Replaces the factory (tests); an empty function restores the default.
void setTransportFactory(TransportFactory factory);

// The USB product that stands in for a pseudo-terminal's, from the environment variable
// QV_PORT_PRODUCT_<name>, where <name> is the port name upper-cased with every character other
// than A-Z and 0-9 turned into "_" (/dev/pts/3 -> QV_PORT_PRODUCT__DEV_PTS_3).
QString productOverrideVariable(const QString &portName);
QString productOverride(const QString &portName);

} // namespace qv
