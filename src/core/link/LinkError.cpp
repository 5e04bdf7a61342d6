/*
 * Turns an errno value into a LinkError whose kind tells callers whether asking again can help.
 */
#include "link/LinkError.h"

#include <cerrno>
#include <cstring>

namespace qv {

LinkError LinkError::fromErrno(int err, const QString &what, const QString &port)
{
    // Values not matched below, such as ETIMEDOUT, stay Failed, which isFinal() does not count as
    // final.
    Kind kind = Kind::Failed;
    if (err == EACCES || err == EPERM)
        kind = Kind::PermissionDenied;
    else if (err == ENOENT || err == ENODEV || err == ENXIO)
        kind = Kind::NoSuchPort;
    else if (err == ENOTTY || err == EINVAL)
        kind = Kind::NotSupported;
    else if (err == EBUSY)
        kind = Kind::PortBusy;
    else if (err == EIO)
        kind = Kind::DeviceGone;
    return make(kind, QStringLiteral("%1 %2: %3").arg(what, port, QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace qv
