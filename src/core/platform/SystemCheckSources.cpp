// The facts of this computer for the system check: ports, groups, udev folders, processes.
#include "platform/SystemCheck.h"

#include "link/PortProbe.h"
#include "platform/UdevRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>

namespace qv {

namespace {

QString groupName(gid_t gid)
{
    const struct group *entry = getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

UserGroups currentUserGroups()
{
    UserGroups groups;
    const uid_t uid = getuid();
    groups.root = uid == 0;
    const struct passwd *user = getpwuid(uid);
    groups.userName = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);

    const int sessionCount = getgroups(0, nullptr);
    if (sessionCount > 0) {
        std::vector<gid_t> ids(static_cast<size_t>(sessionCount));
        const int n = getgroups(sessionCount, ids.data());
        for (int i = 0; i < n; ++i)
            groups.sessionGroups << groupName(ids[size_t(i)]);
    }
    groups.sessionGroups << groupName(getgid());

    if (user) {
        // The account's groups as /etc/group has them now.
        int count = 64;
        std::vector<gid_t> ids(static_cast<size_t>(count));
        if (getgrouplist(user->pw_name, user->pw_gid, ids.data(), &count) < 0) {
            ids.resize(size_t(count));
            getgrouplist(user->pw_name, user->pw_gid, ids.data(), &count);
        }
        for (int i = 0; i < count && i < int(ids.size()); ++i)
            groups.accountGroups << groupName(ids[size_t(i)]);
    }

    for (const char *name : {"dialout", "uucp"}) {
        if (getgrnam(name)) {
            groups.serialGroup = QLatin1String(name);
            break;
        }
    }
    return groups;
}

// Keypads are opened through the link; for any other port the file system is only asked, since
// opening a port can reset the board behind it.
QCoro::Task<LinkError> probePort(PortInfo port)
{
    if (port.candidate)
        co_return co_await tryOpenPort(port.name);
    const QByteArray path = QFile::encodeName(port.name);
    if (access(path.constData(), R_OK | W_OK) == 0)
        co_return LinkError::none();
    co_return LinkError::fromErrno(errno, QStringLiteral("access"), port.name);
}

bool processRunning(const QString &name)
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(comm.read(64)).trimmed() == name)
            return true;
    }
    return false;
}

// Where an installation of this tool put its rules: <prefix>/lib/udev/rules.d beside <prefix>/bin.
// Empty when that is one of the folders udev reads anyway (a prefix of /usr).
QString prefixRuleFolder(const QStringList &systemFolders)
{
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/udev/rules.d"));
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QString &system : systemFolders) {
        if (QFileInfo(system).canonicalFilePath() == canonical && !canonical.isEmpty())
            return QString();
    }
    return folder;
}

} // namespace

SystemCheckSources systemCheckSources()
{
    SystemCheckSources sources;
    sources.listPorts = listSerialPorts;
    sources.probePort = probePort;
    sources.groups = currentUserGroups;
    sources.ruleFolders = systemUdevRuleFolders();
    sources.prefixRuleFolder = prefixRuleFolder(sources.ruleFolders);
    sources.modemManagerRunning = [] { return processRunning(QStringLiteral("ModemManager")); };
    return sources;
}

} // namespace qv
