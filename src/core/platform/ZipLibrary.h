#pragma once

#include <QString>

#include <zip.h>

namespace qv {

// The libzip functions the archive extraction uses, looked up when the first archive is opened
// instead of being linked: libzip brings OpenSSL's libcrypto and more with it, which every start
// of the app would otherwise load and relocate for an updater archive it rarely sees.
struct ZipLibrary
{
    decltype(&::zip_open) open;
    decltype(&::zip_discard) discard;
    decltype(&::zip_get_num_entries) getNumEntries;
    decltype(&::zip_get_name) getName;
    decltype(&::zip_file_get_external_attributes) getExternalAttributes;
    decltype(&::zip_stat_index) statIndex;
    decltype(&::zip_fopen_index) fopenIndex;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_file_strerror) fileStrerror;
    decltype(&::zip_error_init_with_code) errorInitWithCode;
    decltype(&::zip_error_strerror) errorStrerror;
    decltype(&::zip_error_fini) errorFini;

    // The functions, or null when libzip cannot be loaded (`why` then says so). Looked up once.
    static const ZipLibrary *get(QString *why = nullptr);
};

} // namespace qv
