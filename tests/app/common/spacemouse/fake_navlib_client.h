#pragma once

// Finds the test library's controls in the copy of libTDxNavLib.so that the
// application's binding loaded by name; never loads a second copy.

#include "fake_navlib.h"

#include <dlfcn.h>

inline const FakeNavlibHooks* fakeNavlib() {
    void* library = dlopen("libTDxNavLib.so", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto get = reinterpret_cast<const FakeNavlibHooks* (*)()>(dlsym(library, "FakeNavlibGetHooks"));
    dlclose(library); // drops only the reference taken here
    return get ? get() : nullptr;
}
