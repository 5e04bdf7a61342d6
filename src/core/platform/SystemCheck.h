#pragma once

#include "link/LinkError.h"
#include "link/PortList.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// Who runs the tool, as far as serial ports care.
struct UserGroups
{
    QString userName;
    bool root = false;
    QStringList sessionGroups; // the groups this process runs with: what opening a port is checked against
    QStringList accountGroups; // the groups of the account now (differs after a usermod until the next log-in)
    QString serialGroup;       // the group that owns serial ports here ("dialout" or "uucp"), "" when neither exists
};

// Where the system check gets its facts; systemCheckSources() gives the real ones, tests their own.
struct SystemCheckSources
{
    std::function<QList<PortInfo>()> listPorts;
    // Whether the port may be opened (LinkError::none()) and if not why. The real one opens
    // keypads through the link and only asks the file system about other ports, so a device
    // of another kind is never touched.
    std::function<QCoro::Task<LinkError>(PortInfo)> probePort;
    std::function<UserGroups()> groups;
    QStringList ruleFolders;   // the folders udev reads rules from
    QString prefixRuleFolder;  // where this installation put its copy of the rules ("" when none)
    std::function<bool()> modemManagerRunning;
};

struct SystemFinding
{
    enum class Level { Ok, Note, Problem };
    Level level;
    QString text; // one line; a problem says how to fix it
};

struct SystemCheckReport
{
    QList<SystemFinding> findings;
    bool allWell() const;
};

// Checks what keeps a keypad from being used on this computer: its port, the user's right to
// open it, the udev rules and ModemManager.
QCoro::Task<SystemCheckReport> runSystemCheck(SystemCheckSources sources);

// The facts of this computer.
SystemCheckSources systemCheckSources();

} // namespace qv
