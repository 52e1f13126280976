// Run-time libraries (the GPU runtimes, NVML), in an object of their own:
// a statically linked program that loads none is not linked with dlopen.
#include <dlfcn.h>

#include <cstdio>

#include "platform.h"

void* openlibrary(const char* name, char* error, size_t errorsize) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        snprintf(error, errorsize, "%s", reason ? reason : "cannot be loaded");
    }
    return library;
}

void* libraryentry(void* library, const char* name) { return dlsym(library, name); }
