/*
 * Hands each diagnostic line to a replaceable sink or, while that is empty, writes it to standard
 * output in the local encoding.
 */
#include "link/LinkConsole.h"

#include <cstdio>

namespace qv {

namespace {

std::function<void(const QString &)> &sink()
{
    // Built on first use, so a sink can be set even during static initialization.
    static std::function<void(const QString &)> current;
    return current;
}

} // namespace

void linkConsoleLine(const QString &line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void setLinkConsoleSink(std::function<void(const QString &)> sink_)
{
    sink() = std::move(sink_);
}

} // namespace qv
