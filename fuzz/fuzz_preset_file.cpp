// A preset file as a user may pick it: read it for every model the way a preset load does.
#include "FuzzInput.h"
#include "catalog/ModelCatalog.h"
#include "settings/PresetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const qv::PresetFile file = qv::PresetFile::parse(qv::fuzz::utf8(data, size));
    for (const qv::ModelDescription &model : qv::ModelCatalog::all()) {
        file.isFor(model.id);
        const int slotCount = model.slotCount();
        for (int slot = -1; slot <= slotCount; ++slot)
            file.assignment(slot);
        for (int position = -1; position <= int(file.lines().size()); ++position)
            file.parameter(slotCount, position);
    }
    return 0;
}
