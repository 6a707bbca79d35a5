#pragma once
// libzip, opened at its first use (the first feed read as a zip), not when a program that
// can import starts: with libcrypto and libbz2 behind it, it would join every start of
// dor4. Reached through this table; where the library cannot be opened, each function
// fails as libzip reports a failure, so a feed read says so and nothing else changes.
#include <zip.h>

namespace gtfs {

struct ZipApi {
    zip_t* (*open)(const char* path, int flags, int* error);
    zip_t* (*openFromSource)(zip_source_t* source, int flags, zip_error_t* error);
    zip_source_t* (*sourceBufferCreate)(const void* data, zip_uint64_t size, int freeIt, zip_error_t* error);
    void (*sourceFree)(zip_source_t* source);
    void (*discard)(zip_t* archive);
    void (*errorInit)(zip_error_t* error);
    void (*errorInitWithCode)(zip_error_t* error, int code);
    void (*errorFini)(zip_error_t* error);
    int (*errorCodeZip)(const zip_error_t* error);
    const char* (*errorStrerror)(zip_error_t* error);
    zip_int64_t (*nameLocate)(zip_t* archive, const char* name, zip_flags_t flags);
    zip_int64_t (*numEntries)(zip_t* archive, zip_flags_t flags);
    const char* (*name)(zip_t* archive, zip_uint64_t index, zip_flags_t flags);
    int (*statIndex)(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat);
    zip_file_t* (*fopenIndex)(zip_t* archive, zip_uint64_t index, zip_flags_t flags);
    zip_error_t* (*error)(zip_t* archive);
    zip_error_t* (*fileError)(zip_file_t* file);
    zip_int64_t (*fread)(zip_file_t* file, void* buffer, zip_uint64_t size);
    int (*fclose)(zip_file_t* file);
};
// Looked up once, from any thread.
const ZipApi& zipLib();

}  // namespace gtfs
