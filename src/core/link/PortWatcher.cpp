/*
 * Holds the last listing of the ports and signals how each new listing differs from it. Device
 * events and folder changes start a short settle timer, while the poll timer, used when device
 * events are unavailable, leads straight to rescan(). There the watched folders are brought up to
 * date, the ports are listed, the stored list is swapped, and removals are signalled before
 * additions. The constructor's own listing is silent, so ports already present must be read
 * through ports().
 */
#include "link/PortWatcher.h"

#include "platform/BuildSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <utility>

#ifdef QV_HAVE_UDEV
#include <libudev.h>
#endif

namespace qv {

namespace {

// A new node's name arrives before its driver has finished with it (and a removal comes as a
// few events): one listing for the burst, shortly after it.
constexpr int SettleMs = 100;
// Without device events the list is read this often: well within the second a new card may take.
constexpr int PollMs = 1000;

// Another board plugged in under the same name between two listings differs in serial number, so
// it is reported as one removal and one addition instead of no change.
bool sameDevice(const PortInfo &a, const PortInfo &b)
{
    return a.name == b.name && a.candidate == b.candidate && a.serialNumber == b.serialNumber;
}

} // namespace

struct PortWatcher::Udev
{
#ifdef QV_HAVE_UDEV
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    // Either pointer may still be null when the setup stopped halfway. The monitor goes before the
    // context it was made from.
    ~Udev()
    {
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
#endif
};

PortWatcher::PortWatcher(Lister listPorts, Events events, QObject *parent)
    : QObject(parent)
    , m_listPorts(listPorts ? std::move(listPorts) : Lister(&listPresentPorts))
    , m_settle(new QTimer(this))
    , m_folders(new QFileSystemWatcher(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(m_settle, &QTimer::timeout, this, &PortWatcher::rescan);
    connect(m_folders, &QFileSystemWatcher::directoryChanged, this, &PortWatcher::scheduleRescan);
    if (events == Events::System)
        startSystemEvents();
    // Must come after startSystemEvents(), which sets the notifier only once its whole setup has
    // worked; an early return there ends up here, with polling.
    if (!followsSystemEvents()) {
        m_poll = new QTimer(this);
        m_poll->setInterval(PollMs);
        connect(m_poll, &QTimer::timeout, this, &PortWatcher::rescan);
        m_poll->start();
    }
    m_ports = m_listPorts();
    watchExtraFolders();
}

PortWatcher::~PortWatcher() = default;

PortWatcher *PortWatcher::shared()
{
    // The application object owns the watcher. QPointer becomes null when it is deleted, so a
    // later call makes a new one instead of returning a dangling pointer.
    static QPointer<PortWatcher> watcher;
    if (!watcher)
        watcher = new PortWatcher({}, Events::System, QCoreApplication::instance());
    return watcher;
}

// The result points into m_ports: use it before the next rescan, which replaces the list. Null
// when no port has that name.
const PortInfo *PortWatcher::find(const QString &name) const
{
    for (const PortInfo &port : m_ports) {
        if (port.name == name)
            return &port;
    }
    return nullptr;
}

void PortWatcher::startSystemEvents()
{
#ifdef QV_HAVE_UDEV
    // Without the udev daemon the monitor opens but never hears a thing (the kernel's own
    // events come before the device node is ready): poll instead.
    if (!QFileInfo::exists(QStringLiteral("/run/udev/control")))
        return;
    auto udev = std::make_unique<Udev>();
    udev->context = udev_new();
    if (!udev->context)
        return;
    udev->monitor = udev_monitor_new_from_netlink(udev->context, "udev");
    if (!udev->monitor || udev_monitor_filter_add_match_subsystem_devtype(udev->monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(udev->monitor) < 0)
        return;
    const int fd = udev_monitor_get_fd(udev->monitor);
    if (fd < 0)
        return;
    // Kept only now that every step has succeeded; until here the local pointer releases whatever
    // was made on an early return.
    m_udev = std::move(udev);
    m_udevNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_udevNotifier, &QSocketNotifier::activated, this, &PortWatcher::readSystemEvents);
#endif
}

void PortWatcher::readSystemEvents()
{
#ifdef QV_HAVE_UDEV
    // Every pending event is taken, or the notifier fires again at once.
    while (udev_device *device = udev_monitor_receive_device(m_udev->monitor))
        udev_device_unref(device);
#endif
    scheduleRescan();
}

void PortWatcher::scheduleRescan()
{
    // A running timer is not restarted, so a steady stream of events cannot put the listing off.
    // Events at 0, 40 and 90 ms give one listing at about 100 ms; one at 120 ms starts the next
    // wait.
    if (!m_settle->isActive())
        m_settle->start();
}

void PortWatcher::watchExtraFolders()
{
    QSet<QString> folders;
    for (const QString &name : BuildSettings::extraPorts()) {
        const QString folder = QFileInfo(name).absolutePath();
        // A folder that does not exist yet is left out; as each rescan comes back here, it is
        // picked up by the first one after it appears.
        if (QFileInfo(folder).isDir())
            folders.insert(folder);
    }
    const QStringList watched = m_folders->directories();
    for (const QString &folder : watched) {
        if (!folders.contains(folder))
            m_folders->removePath(folder);
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!watched.contains(folder))
            m_folders->addPath(folder);
    }
}

void PortWatcher::rescan()
{
    watchExtraFolders();
    const QList<PortInfo> now = m_listPorts();
    // The new list is in place before the first signal, so a slot that calls ports() or find()
    // sees the current state. The loops run over local lists, which stay valid even if a slot
    // causes another rescan.
    const QList<PortInfo> before = std::exchange(m_ports, now);
    auto contains = [](const QList<PortInfo> &list, const PortInfo &port) {
        return std::any_of(list.cbegin(), list.cend(), [&](const PortInfo &p) { return sameDevice(p, port); });
    };
    for (const PortInfo &port : before) {
        if (!contains(now, port))
            Q_EMIT portRemoved(port);
    }
    for (const PortInfo &port : now) {
        if (!contains(before, port))
            Q_EMIT portAdded(port);
    }
}

} // namespace qv
