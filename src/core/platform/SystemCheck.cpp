/*
 * Builds a report on whether a keypad can be used on this computer, as a list of findings with a
 * level and a line of text. runSystemCheck first probes the ports, then looks up the rules file
 * once and lets its state shape three findings: access, the rules themselves and ModemManager.
 * Facts about ports, groups and processes come through the callbacks in SystemCheckSources, while
 * the rules files are read here and compared with udevRulesText(). allWell() then reduces the list
 * to a yes or no.
 */
#include "platform/SystemCheck.h"

#include "catalog/BoardUsbIds.h"
#include "link/PortStatus.h"
#include "platform/UdevRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace qv {

namespace {

using Level = SystemFinding::Level;

// Far above the size of the rules file; a larger file is not ours.
constexpr qint64 MaxRulesFileSize = 64 * 1024;

// runSystemCheck counts Current and Outdated as working rules, Missing and PrefixOnly as none.
enum class RulesState {
    Missing,
    Current,   // in a folder udev reads, as this version writes them
    Outdated,  // in a folder udev reads, but different
    PrefixOnly // only where this installation put them, which udev does not read
};

// `path` is empty for Missing and names the file found in the other states.
struct RulesFound
{
    RulesState state = RulesState::Missing;
    QString path;
};

// The text of a regular file of sensible size; nothing for anything else.
std::optional<QString> readRulesFile(const QString &path)
{
    // QFileInfo follows links, so a link to a regular file passes, while a folder or a device does
    // not.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxRulesFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The read is capped as well, since the file may have grown after its size was checked.
    return QString::fromUtf8(file.read(MaxRulesFileSize));
}

RulesFound findRules(const SystemCheckSources &sources)
{
    const QString expected = udevRulesText();
    RulesFound outdated;
    for (const QString &folder : sources.ruleFolders) {
        const QString path = QDir(folder).filePath(udevRulesFileName());
        const std::optional<QString> text = readRulesFile(path);
        if (!text)
            continue;
        // The whole text is compared, so even a changed comment line in the file makes it differ.
        if (*text == expected)
            return {RulesState::Current, path};
        if (outdated.path.isEmpty())
            outdated = {RulesState::Outdated, path};
    }
    if (!outdated.path.isEmpty())
        return outdated;
    // Reached only when no folder of udev's gave a readable file. The copy here is tested for
    // existence alone; its text is not compared.
    if (!sources.prefixRuleFolder.isEmpty()) {
        const QString path = QDir(sources.prefixRuleFolder).filePath(udevRulesFileName());
        if (QFileInfo(path).isFile())
            return {RulesState::PrefixOnly, path};
    }
    return {};
}

// The result begins with a space so that it can follow the word "keypad" directly, and is empty
// for a port without a USB id (a negative vendor id). A board not in the id table shows its id
// alone.
QString boardText(const PortInfo &port)
{
    if (port.usbVendorId < 0)
        return QString();
    const QString id = usbIdText(port.usbVendorId, port.usbProductId);
    if (const BoardUsbId *board = findBoardUsbId(port.usbVendorId, port.usbProductId))
        return QStringLiteral(" (%1, %2)").arg(QLatin1String(board->board), id);
    return QStringLiteral(" (%1)").arg(id);
}

// `sources` is taken by value: the coroutine's own copy keeps the callbacks alive while a probe is
// awaited.
QCoro::Task<QList<SystemFinding>> checkPorts(SystemCheckSources sources)
{
    QList<SystemFinding> findings;
    const QList<PortInfo> ports = sources.listPorts();
    int keypads = 0;
    for (const PortInfo &port : ports) {
        // Ports are probed one after another, so the findings keep the order of listPorts().
        const LinkError error = co_await sources.probePort(port);
        const QString opens = error.ok() ? QStringLiteral("can be opened")
                                         : QStringLiteral("cannot be opened: ") + describePortError(port.name, error);
        // Only a candidate that fails to open is a Problem. Another port that cannot be opened
        // stays a Note and does not spoil allWell().
        if (port.candidate) {
            ++keypads;
            findings << SystemFinding{error.ok() ? Level::Ok : Level::Problem,
                                      QStringLiteral("port %1: keypad%2, %3").arg(port.name, boardText(port), opens)};
        } else {
            // Not ours: what it allows is only of interest.
            findings << SystemFinding{Level::Note,
                                      QStringLiteral("port %1: not a keypad%2, %3").arg(port.name, boardText(port), opens)};
        }
    }
    // Without this a computer with no keypad would show only notes here, and allWell() could still
    // be true.
    if (keypads == 0) {
        findings << SystemFinding{Level::Problem,
                                  ports.isEmpty()
                                      ? QStringLiteral("no serial ports: plug in the keypad (a charge-only USB cable shows no port)")
                                      : QStringLiteral("no keypad among the serial ports: plug it in (a charge-only USB cable shows no port)")};
    }
    co_return findings;
}

// The tests run from the strongest right to the weakest, and the first that holds decides the
// finding. An empty serialGroup skips both group tests and leaves the decision to the rules.
SystemFinding checkAccess(const UserGroups &groups, bool rulesWork)
{
    if (groups.root)
        return {Level::Ok, QStringLiteral("running as root: every port may be opened")};
    const QString &group = groups.serialGroup;
    const QString user = groups.userName;
    if (!group.isEmpty() && groups.sessionGroups.contains(group))
        return {Level::Ok, QStringLiteral("user %1 is in group %2").arg(user, group)};
    // The account has the group but this process does not: a session keeps the groups it was given
    // at log-in.
    if (!group.isEmpty() && groups.accountGroups.contains(group)) {
        return {Level::Problem,
                QStringLiteral("user %1 was added to group %2 after logging in: log out and in again").arg(user, group)};
    }
    if (rulesWork) {
        // "dialout" only fills the sentence when this computer has no serial group.
        return {Level::Ok, QStringLiteral("user %1 is not in group %2, but the udev rules give access to the keypads")
                               .arg(user, group.isEmpty() ? QStringLiteral("dialout") : group)};
    }
    // With no serial group there is nothing for usermod to add the user to, so the rules are the
    // one remedy named.
    if (group.isEmpty())
        return {Level::Problem, QStringLiteral("user %1 has no access to serial ports: install the udev rules (see below)").arg(user)};
    // Both placeholders occur twice and each occurrence is filled: user "u" and group "uucp" give
    // "sudo usermod -aG uucp u".
    return {Level::Problem, QStringLiteral("user %1 is not in group %2 and the udev rules are not installed: "
                                           "install the rules (see below), or run \"sudo usermod -aG %2 %1\" and log in again")
                                .arg(user, group)};
}

SystemFinding rulesFinding(const RulesFound &rules)
{
    const QString install = QStringLiteral("install them with: ") + udevRulesInstallHint();
    switch (rules.state) {
    case RulesState::Current:
        return {Level::Ok, QStringLiteral("udev rules installed: %1").arg(rules.path)};
    // A Problem, although runSystemCheck still treats these rules as working: the access and
    // ModemManager lines may be Ok while allWell() is false.
    case RulesState::Outdated:
        return {Level::Problem, QStringLiteral("udev rules %1 differ from this version's: %2").arg(rules.path, install)};
    case RulesState::PrefixOnly:
        // Only a note, like rules that are missing: whether anything lacks them, the lines on
        // access and ModemManager say.
        return {Level::Note, QStringLiteral("udev rules are only in %1, which udev does not read; install them with: "
                                            "sudo cp %1 /etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger")
                                 .arg(rules.path)};
    // Leaves the switch for the return below it, which differs from the Outdated case in being a
    // Note.
    case RulesState::Missing:
        break;
    }
    return {Level::Note, QStringLiteral("udev rules not installed; %1").arg(install)};
}

// `rulesWork` matters only while ModemManager runs; when it does not, missing rules are no problem
// here.
SystemFinding modemManagerFinding(bool running, bool rulesWork)
{
    if (!running)
        return {Level::Ok, QStringLiteral("ModemManager is not running")};
    if (rulesWork)
        return {Level::Ok, QStringLiteral("ModemManager is running; the udev rules keep it away from the keypads")};
    return {Level::Problem, QStringLiteral("ModemManager is running and may seize a keypad's port (a firmware update can "
                                           "fail): install the udev rules, which keep it away")};
}

} // namespace

// Notes do not count against the result, and an empty list counts as well.
bool SystemCheckReport::allWell() const
{
    return std::none_of(findings.begin(), findings.end(),
                        [](const SystemFinding &f) { return f.level == Level::Problem; });
}

QCoro::Task<SystemCheckReport> runSystemCheck(SystemCheckSources sources)
{
    SystemCheckReport report;
    report.findings = co_await checkPorts(sources);
    // Looked up once, so the three findings below rest on the same state of the rules.
    const RulesFound rules = findRules(sources);
    // Rules of an older version still grant access and keep ModemManager away; their own line says to renew them.
    const bool rulesWork = rules.state == RulesState::Current || rules.state == RulesState::Outdated;
    report.findings << checkAccess(sources.groups(), rulesWork);
    report.findings << rulesFinding(rules);
    report.findings << modemManagerFinding(sources.modemManagerRunning(), rulesWork);
    co_return report;
}

} // namespace qv
