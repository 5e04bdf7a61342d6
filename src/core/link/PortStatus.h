#pragma once

#include "link/LinkError.h"

namespace qv {

// What the last exchange on a port ran into, so a caller that only got false / 65535 / "" can tell
// the user why (above all: permission denied on the port). Cleared by an exchange that opened the port.
LinkError lastPortError(const QString &portName);
void recordPortError(const QString &portName, const LinkError &error);

// A sentence a user understands, e.g. "permission denied on /dev/ttyACM0 (is the user in the dialout group?)".
QString describePortError(const QString &portName, const LinkError &error);

} // namespace qv
