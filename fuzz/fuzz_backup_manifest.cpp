// The manifest of a whole-device backup folder, as a restore reads it.
#include "FuzzInput.h"
#include "settings/BackupManifest.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<qv::BackupManifest> manifest = qv::BackupManifest::fromJson(qv::fuzz::bytes(data, size));
    if (!manifest)
        return 0;
    for (const QString &channel : manifest->channels)
        qv::BackupManifest::channelFileName(channel);
    // What was read is written back the same (the date to the second, as it is stored).
    const std::optional<qv::BackupManifest> again = qv::BackupManifest::fromJson(manifest->toJson());
    if (!again || again->modelId != manifest->modelId || again->variant != manifest->variant
        || again->firmwareVersion != manifest->firmwareVersion || again->keyboard != manifest->keyboard
        || again->releaseWait != manifest->releaseWait || again->channels != manifest->channels)
        std::abort();
    return 0;
}
