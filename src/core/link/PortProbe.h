#pragma once

#include "link/LinkError.h"

#include <QCoroTask>
#include <QString>

namespace qv {

// Opens the port and closes it again at once, in its turn like any exchange, without configuring
// or writing: whether this user may use the port, and if not, why (LinkError::none() when it opened).
QCoro::Task<LinkError> tryOpenPort(QString portName);

} // namespace qv
