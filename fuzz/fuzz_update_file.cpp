// Whatever the vendor's server (or something in between) sends as the tool update file.
#include "FuzzInput.h"
#include "platform/ToolUpdateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const std::optional<int> latest = qv::ToolUpdateFile::latestVersion(qv::fuzz::utf8(data, size)))
        qv::ToolUpdateFile::isNewer(*latest);
    return 0;
}
