// A language file of the string catalogue, as the build's generator reads it.
#include "FuzzInput.h"
#include "i18n/generator/CatalogueReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<qv::stringgen::Catalogue> catalogue
        = qv::stringgen::readCatalogue(qv::fuzz::utf8(data, size), QStringLiteral("fuzz.txt"), &error);
    // Either a catalogue or a reason, never neither.
    if (!catalogue && error.isEmpty())
        std::abort();
    return 0;
}
