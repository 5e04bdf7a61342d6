// A macro file as a user may open it in the macro editor: read for every model, and whatever
// loads goes through the write's checks and, when they pass, into the texts a slot write sends.
#include "FuzzInput.h"
#include "catalog/ModelCatalog.h"
#include "macro/MacroCommand.h"
#include "macro/MacroFile.h"
#include "macro/MacroTarget.h"
#include "macro/MacroWrite.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = qv::fuzz::utf8(data, size);
    const qv::Macro current;
    for (const qv::ModelDescription &model : qv::ModelCatalog::all()) {
        const qv::MacroFile::ReadResult read = qv::MacroFile::parse(text, model.id, current);
        if (read.status != qv::MacroFile::ReadStatus::Loaded)
            continue;
        for (const QString &command : read.macro.commands)
            qv::MacroCommand::split(command);
        const std::optional<qv::MacroTarget> target = qv::MacroTarget::forModelLayout(model.id, 0);
        if (!target || qv::MacroWrite::refusal(read.macro, *target))
            continue;
        for (int slot = 0; slot <= target->macroCount() + 1; ++slot) {
            if (!qv::MacroWrite::isSlot(*target, slot))
                continue;
            // A macro the checks let through must come out as whole "address value;" texts.
            for (const qv::MacroWrite::Text &out : qv::MacroWrite::texts(read.macro, *target, slot)) {
                if (!out.text.endsWith(QLatin1Char(';')) || out.text.size() < 5)
                    std::abort();
            }
        }
    }
    return 0;
}
