/*
 * Wraps dlopen and dlsym; a failed open flows through find as a null address.
 */
#include "platform/lazylib.h"

#include <dlfcn.h>

#include <cstdio>

namespace lazylib {

void* open(const char* soname) {
    // RTLD_NOW makes unresolved symbols fail here.
    void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!h) std::fprintf(stderr, "%s\n", dlerror());
    return h;
}

void* find(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

}  // namespace lazylib
