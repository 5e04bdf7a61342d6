#include "platform/ZipLibrary.h"

#include <QLibrary>

namespace qv {

namespace {

struct Loaded
{
    ZipLibrary functions{};
    bool ok = false;
    QString why;
};

template<typename F>
bool resolve(QLibrary &library, F &function, const char *name)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // Stays loaded: QLibrary does not unload on destruction.
    QLibrary library(QStringLiteral(QV_LIBZIP_SONAME));
    ZipLibrary &z = loaded.functions;
    loaded.ok = resolve(library, z.open, "zip_open") && resolve(library, z.discard, "zip_discard")
        && resolve(library, z.getNumEntries, "zip_get_num_entries") && resolve(library, z.getName, "zip_get_name")
        && resolve(library, z.getExternalAttributes, "zip_file_get_external_attributes")
        && resolve(library, z.fopenIndex, "zip_fopen_index") && resolve(library, z.fread, "zip_fread")
        && resolve(library, z.fclose, "zip_fclose") && resolve(library, z.strerror, "zip_strerror")
        && resolve(library, z.fileStrerror, "zip_file_strerror")
        && resolve(library, z.errorInitWithCode, "zip_error_init_with_code")
        && resolve(library, z.errorStrerror, "zip_error_strerror") && resolve(library, z.errorFini, "zip_error_fini");
    if (!loaded.ok)
        loaded.why = QStringLiteral("libzip cannot be loaded: ") + library.errorString();
    return loaded;
}

} // namespace

const ZipLibrary *ZipLibrary::get(QString *why)
{
    static const Loaded loaded = load();
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.functions : nullptr;
}

} // namespace qv
