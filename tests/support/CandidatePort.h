#pragma once

#include "link/PortList.h"

namespace qv::test {

// A port as the home screen lists a keypad's: an Arduino board, so a candidate.
inline PortInfo candidatePort(const QString &name)
{
    PortInfo port;
    port.name = name;
    port.manufacturer = QStringLiteral("Arduino LLC");
    port.candidate = true;
    return port;
}

} // namespace qv::test
