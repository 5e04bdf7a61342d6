#pragma once

#include "link/PortList.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace qv {

// Follows the ports as they come and go, on the event loop. The system's device events (a
// udev monitor on the "tty" subsystem, read through a socket notifier) say when to list the
// ports again; where udev is not running, the ports are listed once a second instead. The
// folders of the QV_EXTRA_PORTS names are watched by the file system's own notices, so
// creating or removing such a path (a link to a simulator's pseudo-terminal) counts at once.
// Nothing runs while nothing changes, unless udev is missing.
class PortWatcher : public QObject
{
    Q_OBJECT
public:
    using Lister = std::function<QList<PortInfo>()>;
    enum class Events { System, PollOnly };

    // `listPorts` replaces listPresentPorts (tests). `events` PollOnly leaves udev aside.
    explicit PortWatcher(Lister listPorts = {}, Events events = Events::System, QObject *parent = nullptr);
    ~PortWatcher() override;

    // The process's watcher, made on first use (the app's screens share it).
    static PortWatcher *shared();

    // The ports as last listed.
    const QList<PortInfo> &ports() const { return m_ports; }
    const PortInfo *find(const QString &name) const;
    // True when udev's events drive the listing (no polling).
    bool followsSystemEvents() const { return m_udevNotifier != nullptr; }

    // Lists the ports now and reports what changed.
    void rescan();

Q_SIGNALS:
    void portAdded(const qv::PortInfo &port);
    void portRemoved(const qv::PortInfo &port);

private:
    void startSystemEvents();
    void readSystemEvents();
    void scheduleRescan();
    void watchExtraFolders();

    Lister m_listPorts;
    QList<PortInfo> m_ports;
    struct Udev;
    std::unique_ptr<Udev> m_udev;
    QSocketNotifier *m_udevNotifier = nullptr;
    QTimer *m_poll = nullptr;
    QTimer *m_settle = nullptr;
    QFileSystemWatcher *m_folders = nullptr;
};

} // namespace qv
