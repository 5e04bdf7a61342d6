#pragma once

#include <QString>

namespace qv {

// A failure of the serial layer, kept as a value so every exchange can turn it into a result.
struct LinkError
{
    enum class Kind {
        None,
        NoSuchPort,       // the name does not lead to a port
        PermissionDenied, // the port exists but this user may not open it
        NotOpen,          // any other refusal to open
        NotSupported,     // the port lacks the feature (DTR on a pseudo-terminal)
        Failed,           // an operation on an open port failed
        DeviceGone,       // the other end went away while reading
        PortBusy,         // another program is using the port (its lock, or the port opened exclusively)
    };

    Kind kind = Kind::None;
    QString message;

    bool ok() const { return kind == Kind::None; }
    bool isOpenFailure() const
    {
        return kind == Kind::NoSuchPort || kind == Kind::PermissionDenied || kind == Kind::NotOpen
            || kind == Kind::PortBusy;
    }

    // A failure that asking again cannot mend: the port is gone or refused to this user, or
    // another program kept it past the bounded wait for it. An operation that meets one stops at
    // once, and never writes to whatever takes the name next.
    bool isFinal() const
    {
        return kind == Kind::NoSuchPort || kind == Kind::PermissionDenied || kind == Kind::DeviceGone
            || kind == Kind::PortBusy;
    }

    static LinkError none() { return {}; }
    static LinkError make(Kind kind, QString message) { return LinkError{kind, std::move(message)}; }
    // Builds an error from an errno value of the operation `what` on `port`.
    static LinkError fromErrno(int err, const QString &what, const QString &port);
};

} // namespace qv
