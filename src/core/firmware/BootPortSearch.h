#pragma once

#include "link/LinkError.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// How the boot loader's port is looked for after the touch: the port list is read every
// BootPortPollMs for up to BootPortSearchMs; a port that appeared is given BootPortSettleMs to
// settle before it is used.
inline constexpr int BootPortPollMs = 250;
inline constexpr int BootPortSearchMs = 10000;
inline constexpr int BootPortSettleMs = 500;

// Where a boot loader shows up: /dev/ttyACM* and /dev/ttyUSB* on Linux, /dev/cu.* on macOS.
bool isBootPortName(const QString &name);

// The serial ports of the system that may be a boot loader's, in the order they are listed.
QStringList listBootPortCandidates();

// The 1200-baud touch through the link, in the port's turn like any exchange: opens the port,
// sets 1200 baud with DTR low and closes it, which restarts the board into its boot loader.
QCoro::Task<LinkError> touchAt1200(QString portName);

// What the search needs from the system; tests replace both.
struct BootPortSeams
{
    std::function<QStringList()> listPorts;               // default: listBootPortCandidates
    std::function<QCoro::Task<LinkError>(QString)> touch; // default: touchAt1200
};

struct BootPortSearch
{
    enum class Found { New, Earlier, None };
    Found found = Found::None;
    QString port;       // the port to flash through; "" when none
    LinkError touchError; // not ok when the touch could not open the device's port
};

// Lists the ports, touches `portName` at 1200 baud, then polls the list for a port that was not
// there before; when several appeared, the one listed last wins. Without a new port it falls
// back to `earlierPort` (the port an earlier update on the same screen found), if any.
QCoro::Task<BootPortSearch> findBootPort(QString portName, QString earlierPort, BootPortSeams seams = {});

} // namespace qv
