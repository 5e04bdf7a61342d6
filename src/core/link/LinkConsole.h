#pragma once

#include <QString>

#include <functional>

namespace qv {

// Diagnostic lines of the link ("err:", "Error:", "openError:", "openErrorPrepare"): plain lines on
// standard output. Tests may capture them; an empty sink restores standard output.
void linkConsoleLine(const QString &line);
void setLinkConsoleSink(std::function<void(const QString &)> sink);

} // namespace qv
