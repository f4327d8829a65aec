/*
 * Forwards each navigation library call through a function pointer looked up once with dlsym. The
 * constructor of the file-scope object does the lookup, and the object is const afterwards, so the
 * wrappers read it without locking. A null pointer marks a missing entry, and each wrapper tests
 * its own before calling. Static initialisers in other files must not call the wrappers, because
 * the object may not be built yet and its zeroed result would read as NL_OK.
 */
#include "common/spacemouse/navlib_binding.h"

#include <cerrno>
#include <dlfcn.h>

namespace navlib {

namespace {

// Only the low 16 bits of the error survive: on Linux ENOENT is 2 and gives 0x80070002, ENOSYS is
// 38 and gives 0x80070026.
NlResult systemResult(int error) {
    return NL_E_SYSTEM_BASE | (static_cast<long>(error) & 0xFFFF);
}

// Once built, either the five required pointers are set and result is NL_OK, or every pointer is
// null and result holds the error.
struct Library {
    void* handle = nullptr;
    NlResult result = NL_OK;
    NlCreateFunction create = nullptr;
    NlCloseFunction close = nullptr;
    NlReadValueFunction read = nullptr;
    NlWriteValueFunction write = nullptr;
    NlGetTypeFunction getType = nullptr; // resolved only to prove the library complete; never called
    NlGetDescriptorFunction getDescriptor = nullptr;
    NlDispatchFunction dispatch = nullptr;
    NlSetLogFunction setLog = nullptr;

    Library() {
        // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL
        // keeps the library's names out of other libraries' symbol lookup.
        handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            result = systemResult(ENOENT);
            return;
        }
        // Stops at the first missing entry: without NlReadValue, create and close are already set
        // while write and getType were not looked up.
        if (!resolve(create, "NlCreate") || !resolve(close, "NlClose") || !resolve(read, "NlReadValue") ||
            !resolve(write, "NlWriteValue") || !resolve(getType, "NlGetType")) {
            // The wrappers test the pointers, not the result, so none may keep an address into the
            // library once it is unloaded.
            create = nullptr;
            close = nullptr;
            read = nullptr;
            write = nullptr;
            getType = nullptr;
            dlclose(handle);
            handle = nullptr;
            result = systemResult(ENOSYS);
            return;
        }
        // Both or neither: a descriptor is of no use without the call that reads it.
        if (!resolve(getDescriptor, "NlGetDescriptor") || !resolve(dispatch, "NlDispatch")) {
            getDescriptor = nullptr;
            dispatch = nullptr;
        }
        // A failed lookup just leaves setLog null, and the result stays NL_OK.
        resolve(setLog, "NlSetLog");
    }

    template <typename Function>
    bool resolve(Function& function, const char* name) {
        // The cast checks nothing, so the field's type must match the exported function's
        // signature.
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

// The optional entries: the load result when there is no library, else "not supported" when it lacks them.
NlResult NlGetDescriptor(NlHandle handle, NlDescriptor* descriptor) {
    if (library.getDescriptor)
        return library.getDescriptor(handle, descriptor);
    // With a library that lacks the entry this gives 0x80040028; with no library, the load error.
    return library.result != NL_OK ? library.result : NL_E_FUNCTION_NOT_SUPPORTED;
}

NlResult NlDispatch(NlHandle handle) {
    if (library.dispatch)
        return library.dispatch(handle);
    return library.result != NL_OK ? library.result : NL_E_FUNCTION_NOT_SUPPORTED;
}

NlResult NlSetLog(NlLogFunction log) {
    if (library.setLog)
        return library.setLog(log);
    return library.result != NL_OK ? library.result : NL_E_FUNCTION_NOT_SUPPORTED;
}

} // namespace navlib
