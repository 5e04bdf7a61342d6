#pragma once

#include <QString>

namespace qv {

// One diagnostic line on standard output, flushed at once so it appears in order with what the
// tools started by the program print.
void printLine(const QString &line);

} // namespace qv
