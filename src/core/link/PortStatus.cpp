/*
 * Keeps the last failure of each port in a process-wide table keyed by port name, and words a
 * failure as a sentence for the user. Recording and lookup take the same mutex, so they may run on
 * different threads; the wording works on its arguments alone and needs no lock.
 */
#include "link/PortStatus.h"

#include <QHash>
#include <QMutex>

namespace qv {

namespace {

QMutex g_mutex;
QHash<QString, LinkError> g_errors;

} // namespace

LinkError lastPortError(const QString &portName)
{
    QMutexLocker lock(&g_mutex);
    return g_errors.value(portName);
}

void recordPortError(const QString &portName, const LinkError &error)
{
    QMutexLocker lock(&g_mutex);
    // Success is stored as absence: the name is dropped, and a later lookup yields a
    // default-constructed LinkError, just as for a port that was never recorded.
    if (error.ok())
        g_errors.remove(portName);
    else
        g_errors.insert(portName, error);
}

QString describePortError(const QString &portName, const LinkError &error)
{
    switch (error.kind) {
    case LinkError::Kind::None:
        return QString();
    case LinkError::Kind::PermissionDenied:
#ifdef Q_OS_MACOS
        return QStringLiteral("permission denied on %1").arg(portName);
#else
        return QStringLiteral("permission denied on %1 (is the user in the dialout group?)").arg(portName);
#endif
    case LinkError::Kind::NoSuchPort:
        return QStringLiteral("no serial port named %1 (is the device plugged in?)").arg(portName);
    case LinkError::Kind::NotOpen:
        return QStringLiteral("could not open %1 (%2)").arg(portName, error.message);
    case LinkError::Kind::DeviceGone:
        return QStringLiteral("the device on %1 went away (%2)").arg(portName, error.message);
    case LinkError::Kind::PortBusy:
        return QStringLiteral("the port %1 is in use %2").arg(portName, error.message);
    // Neither has a sentence of its own, so both leave the switch for the general one below.
    case LinkError::Kind::NotSupported:
    case LinkError::Kind::Failed:
        break;
    }
    return QStringLiteral("serial error on %1: %2").arg(portName, error.message);
}

} // namespace qv
