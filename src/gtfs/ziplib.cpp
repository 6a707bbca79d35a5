#include "gtfs/ziplib.h"

#include "platform/lazylib.h"

namespace gtfs {

namespace {

template <typename Fn, typename Missing>
void bind(Fn& slot, void* library, const char* name, Missing missing) {
    slot = lazylib::function<Fn>(library, name, missing);
}

// What a missing library's error says.
constexpr char kMissing[] = "libzip (libzip.so.4) cannot be opened";

void bindErrors(ZipApi& a, void* l) {
    bind(a.errorInit, l, "zip_error_init", [](zip_error_t* e) { *e = zip_error_t{}; });
    // Keeps the code given, so that errorCodeZip can return it later.
    bind(a.errorInitWithCode, l, "zip_error_init_with_code", [](zip_error_t* e, int code) {
        *e = zip_error_t{};
        e->zip_err = code;
    });
    bind(a.errorFini, l, "zip_error_fini", [](zip_error_t*) {});
    bind(a.errorCodeZip, l, "zip_error_code_zip", [](const zip_error_t* e) { return e ? e->zip_err : ZIP_ER_INTERNAL; });
    // A constant text, whatever the code; the caller must not free it.
    bind(a.errorStrerror, l, "zip_error_strerror", [](zip_error_t*) { return kMissing; });
    bind(a.error, l, "zip_get_error", [](zip_t*) -> zip_error_t* { return nullptr; });
    bind(a.fileError, l, "zip_file_get_error", [](zip_file_t*) -> zip_error_t* { return nullptr; });
}

}  // namespace

const ZipApi& zipLib() {
    // A local static is initialised once even when several threads call first, so no lock is
    // needed here.
    static const ZipApi api = [] {
        // By its Debian 12 soname, as the package depends on it.
        void* l = lazylib::open("libzip.so.4");
        ZipApi a;
        // zip_open reports through an int, while the two below use a zip_error_t.
        bind(a.open, l, "zip_open", [](const char*, int, int* error) -> zip_t* {
            if (error) *error = ZIP_ER_INTERNAL;
            return nullptr;
        });
        bind(a.openFromSource, l, "zip_open_from_source", [](zip_source_t*, int, zip_error_t* e) -> zip_t* {
            if (e) e->zip_err = ZIP_ER_INTERNAL;
            return nullptr;
        });
        bind(a.sourceBufferCreate, l, "zip_source_buffer_create",
             [](const void*, zip_uint64_t, int, zip_error_t* e) -> zip_source_t* {
                 if (e) e->zip_err = ZIP_ER_INTERNAL;
                 return nullptr;
             });
        bind(a.sourceFree, l, "zip_source_free", [](zip_source_t*) {});
        bind(a.discard, l, "zip_discard", [](zip_t*) {});
        bindErrors(a, l);
        // From here on the results are libzip's failure values, -1 or null. Only fclose returns 0,
        // its success, as no file can be open.
        bind(a.nameLocate, l, "zip_name_locate", [](zip_t*, const char*, zip_flags_t) -> zip_int64_t { return -1; });
        bind(a.numEntries, l, "zip_get_num_entries", [](zip_t*, zip_flags_t) -> zip_int64_t { return -1; });
        bind(a.name, l, "zip_get_name", [](zip_t*, zip_uint64_t, zip_flags_t) -> const char* { return nullptr; });
        bind(a.statIndex, l, "zip_stat_index", [](zip_t*, zip_uint64_t, zip_flags_t, zip_stat_t*) { return -1; });
        bind(a.fopenIndex, l, "zip_fopen_index", [](zip_t*, zip_uint64_t, zip_flags_t) -> zip_file_t* { return nullptr; });
        bind(a.fread, l, "zip_fread", [](zip_file_t*, void*, zip_uint64_t) -> zip_int64_t { return -1; });
        bind(a.fclose, l, "zip_fclose", [](zip_file_t*) { return 0; });
        return a;
    }();
    return api;
}

}  // namespace gtfs
