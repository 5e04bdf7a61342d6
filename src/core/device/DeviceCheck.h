#pragma once

#include "link/PortLock.h"

#include <QCoroTask>
#include <QString>

namespace qv {

// What an operation learnt before its first write (or a backup before its first read): whether
// this program has the port to itself, and whether the device on it is the model the operation
// was made for.
struct DeviceCheck
{
    enum class Outcome {
        Confirmed,  // the device answered "ready;" with the expected model
        OtherModel, // it answered with another model of the catalogue: never written to
        NoAnswer,   // no (or no model's) answer: nothing can be confirmed, nothing is written
        PortBusy,   // another program kept the port past the wait (lastPortError tells who)
    };

    Outcome outcome = Outcome::NoAnswer;
    QString answeredModel; // the model id the device gave ("" when it gave none)
    // The port's lock, held for the operation as long as this check is kept.
    PortLock::Hold lock;

    bool ok() const { return outcome == Outcome::Confirmed; }
};

// Takes the port's lock (bounded wait) and asks "ready;" once (again only while it goes
// unanswered, a few times), comparing the answer with `modelId`. The port's lock stays in the
// result: keep it for the whole operation. A port another program holds is not asked at all.
// An empty `modelId` accepts any model of the catalogue (the record editor knows no model).
QCoro::Task<DeviceCheck> checkDevice(QString portName, QString modelId);

// Only the lock, for an operation that reads a series (a backup): held while the Hold lives;
// no Hold when another program kept the port past the wait.
QCoro::Task<PortLock::Hold> holdPortForOperation(QString portName);

} // namespace qv
