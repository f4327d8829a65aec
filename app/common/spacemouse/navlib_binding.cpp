#include "common/spacemouse/navlib_binding.h"

#include <cerrno>
#include <dlfcn.h>

namespace navlib {

namespace {

NlResult systemResult(int error) {
    return NL_E_SYSTEM_BASE | (static_cast<long>(error) & 0xFFFF);
}

struct Library {
    void* handle = nullptr;
    NlResult result = NL_OK;
    NlCreateFunction create = nullptr;
    NlCloseFunction close = nullptr;
    NlReadValueFunction read = nullptr;
    NlWriteValueFunction write = nullptr;
    NlGetTypeFunction getType = nullptr; // resolved only to prove the library complete; never called

    Library() {
        handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            result = systemResult(ENOENT);
            return;
        }
        if (!resolve(create, "NlCreate") || !resolve(close, "NlClose") || !resolve(read, "NlReadValue") ||
            !resolve(write, "NlWriteValue") || !resolve(getType, "NlGetType")) {
            create = nullptr;
            close = nullptr;
            read = nullptr;
            write = nullptr;
            getType = nullptr;
            dlclose(handle);
            handle = nullptr;
            result = systemResult(ENOSYS);
        }
    }

    template <typename Function>
    bool resolve(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(handle, name));
        return function != nullptr;
    }
};

// Loaded before main runs; the library stays loaded for the life of the process.
const Library library;

} // namespace

NlResult loadResult() {
    return library.result;
}

NlResult NlCreate(NlHandle* handle, const char* profile, const NlAccessor* accessors, size_t accessorCount,
                  uint32_t options) {
    return library.create ? library.create(handle, profile, accessors, accessorCount, options)
                          : library.result;
}

NlResult NlClose(NlHandle handle) {
    return library.close ? library.close(handle) : library.result;
}

NlResult NlReadValue(NlHandle handle, const char* property, NlValue* value) {
    return library.read ? library.read(handle, property, value) : library.result;
}

NlResult NlWriteValue(NlHandle handle, const char* property, const NlValue* value) {
    return library.write ? library.write(handle, property, value) : library.result;
}

} // namespace navlib
