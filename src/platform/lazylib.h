#pragma once
// Libraries opened at their first use rather than at start-up, and their functions looked
// up by name into the program's own tables of function pointers. A function that cannot
// be found is replaced by one that fails the way the library reports a failure, so a
// caller never checks for a missing library itself.
namespace lazylib {

// The library by its soname, opened once by the caller; nullptr (said once on standard
// error) when it cannot be opened.
void* open(const char* soname);

// The address of a function of the library, or nullptr.
void* find(void* library, const char* name);

// The function name of the library as a pointer of type Fn, or missing.
template <typename Fn>
Fn function(void* library, const char* name, Fn missing) {
    void* p = find(library, name);
    return p ? reinterpret_cast<Fn>(p) : missing;
}

}  // namespace lazylib
