// A device's answer to a single-value request ("version;", "xSTK;", "ready;").
#include "FuzzInput.h"
#include "link/SerialOps.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray chunk = qv::fuzz::bytes(data, size);
    const int value = qv::parseIntegerAnswer(chunk);
    // A number read is the number written: the answer's digits, nothing more.
    if (value != qv::NoAnswer && chunk.trimmed().toInt() != value)
        std::abort();
    qv::uint8ListToString(chunk);
    return 0;
}
