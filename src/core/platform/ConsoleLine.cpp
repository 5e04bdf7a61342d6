/*
 * Encodes a line for the locale and writes it to stdout.
 */
#include "platform/ConsoleLine.h"

#include <cstdio>

namespace qv {

void printLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace qv
