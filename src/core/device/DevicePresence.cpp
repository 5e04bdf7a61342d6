#include "device/DevicePresence.h"

#include "device/DeviceCheck.h"
#include "link/PortWatcher.h"
#include "platform/Delay.h"

#include <QPointer>

namespace qv {

namespace {

// A board that has just arrived starts its program first: the check asks a few times before
// the port is taken as silent.
constexpr int ConfirmRounds = 3;
constexpr int ConfirmPauseMs = 700;

} // namespace

DevicePresence::DevicePresence(QString portName, QString modelId, PortWatcher *watcher, QObject *parent)
    : QObject(parent)
    , m_portName(std::move(portName))
    , m_modelId(std::move(modelId))
{
    if (!watcher)
        watcher = PortWatcher::shared();
    m_watcher = watcher;
    if (const PortInfo *port = watcher->find(m_portName))
        m_serialNumber = port->serialNumber;
    connect(watcher, &PortWatcher::portAdded, this, &DevicePresence::portAdded);
    connect(watcher, &PortWatcher::portRemoved, this, &DevicePresence::portRemoved);
}

DevicePresence::~DevicePresence() = default;

void DevicePresence::setReporting(bool on)
{
    const bool wasOff = !m_reporting;
    m_reporting = on;
    if (!on || !wasOff || m_present)
        return;
    Q_EMIT gone();
    // Back already: asked now, as on its arrival.
    if (m_watcher && m_watcher->find(m_portName))
        [[maybe_unused]] auto task = confirm(m_portName);
}

void DevicePresence::portRemoved(const PortInfo &port)
{
    if (port.name != m_portName)
        return;
    ++m_attempt;
    if (!m_present)
        return;
    m_present = false;
    if (m_reporting)
        Q_EMIT gone();
}

void DevicePresence::portAdded(const PortInfo &port)
{
    const bool sameName = port.name == m_portName;
    const bool sameSerial = !m_serialNumber.isEmpty() && port.serialNumber == m_serialNumber;
    // Not while reporting is off: a firmware update's flashing tool has the boot loader then.
    if (m_present || !m_reporting || !(sameName || sameSerial))
        return;
    [[maybe_unused]] auto task = confirm(port.name);
}

QCoro::Task<void> DevicePresence::confirm(QString portName)
{
    QPointer<DevicePresence> self(this);
    const int attempt = ++m_attempt;
    for (int round = 0; round < ConfirmRounds; ++round) {
        if (round > 0) {
            co_await waitMs(ConfirmPauseMs);
            if (!self || attempt != m_attempt || m_present)
                co_return;
        }
        // The lock is let go at once: the screen's own read takes it again.
        const DeviceCheck check = co_await checkDevice(portName, m_modelId);
        if (!self || attempt != m_attempt || m_present)
            co_return;
        switch (check.outcome) {
        case DeviceCheck::Outcome::Confirmed:
            m_present = true;
            m_portName = portName;
            if (m_reporting)
                Q_EMIT back(portName);
            co_return;
        case DeviceCheck::Outcome::OtherModel:
            if (m_reporting)
                Q_EMIT otherModel(portName, check.answeredModel);
            co_return;
        default:
            break;
        }
    }
}

} // namespace qv
