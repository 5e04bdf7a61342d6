/*
 * Loads libzip at run time and fills a table of its functions, all of them or none. The first
 * request does the work and its result is kept, a failure included, so a library installed later
 * goes unnoticed until the next start.
 */
#include "platform/ZipLibrary.h"

#include <dlfcn.h>

namespace qv {

namespace {

struct Loaded
{
    ZipLibrary functions{};
    bool ok = false;
    QString why;
};

// Written by resolve() and read by load(), both inside the one guarded initialisation in
// ZipLibrary::get(), so it needs no lock.
QString g_missing;

template<typename F>
bool resolve(void *library, F &function, const char *name)
{
    // Without a library the pointer becomes null and no name is noted, since the cause is then the
    // failed dlopen().
    function = library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
    if (!function && library)
        g_missing = QString::fromLatin1(name);
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // By its versioned name, as the dynamic loader finds it; it stays loaded.
    void *library = ::dlopen(QV_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    // Taken at once, because a later dl call may replace or clear the message.
    const QString openError = library ? QString() : QString::fromLocal8Bit(::dlerror());
    ZipLibrary &z = loaded.functions;
    // The chain stops at the first name not found, so that is the name reported, and the pointers
    // after it stay null. A function added to the struct needs its entry here too.
    loaded.ok = resolve(library, z.open, "zip_open") && resolve(library, z.discard, "zip_discard")
        && resolve(library, z.getNumEntries, "zip_get_num_entries") && resolve(library, z.getName, "zip_get_name")
        && resolve(library, z.getExternalAttributes, "zip_file_get_external_attributes")
        && resolve(library, z.statIndex, "zip_stat_index") && resolve(library, z.fopenIndex, "zip_fopen_index") && resolve(library, z.fread, "zip_fread")
        && resolve(library, z.fclose, "zip_fclose") && resolve(library, z.strerror, "zip_strerror")
        && resolve(library, z.fileStrerror, "zip_file_strerror")
        && resolve(library, z.errorInitWithCode, "zip_error_init_with_code")
        && resolve(library, z.errorStrerror, "zip_error_strerror") && resolve(library, z.errorFini, "zip_error_fini");
    if (!loaded.ok)
        loaded.why = QStringLiteral("libzip cannot be loaded: ")
            + (library ? QStringLiteral("%1 is missing").arg(g_missing) : openError);
    return loaded;
}

} // namespace

const ZipLibrary *ZipLibrary::get(QString *why)
{
    // A local static is initialised once even when several threads arrive together.
    static const Loaded loaded = load();
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.functions : nullptr;
}

} // namespace qv
