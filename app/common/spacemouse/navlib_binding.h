#pragma once

// Run-time binding to the navigation library. The library is loaded once, by
// name, during static initialisation; its entries are resolved in a fixed
// order and it is unloaded again at the first one missing. Every wrapper
// returns the kept load result when its entry is not there, so a machine
// without the driver sees one consistent error from every call. The optional
// entries (NlGetDescriptor, NlDispatch, NlSetLog) may be missing from a
// complete library; their wrappers then answer "not supported".

#include "common/spacemouse/navlib_interface.h"

namespace navlib {

inline constexpr const char* kLibraryName = "libTDxNavLib.so";

// 0 when the library and all its entries are there; otherwise
// NL_E_SYSTEM_BASE | (error number & 0xFFFF): ENOENT when the library could
// not be loaded, ENOSYS when an entry was missing.
NlResult loadResult();

NlResult NlCreate(NlHandle* handle, const char* profile, const NlAccessor* accessors, size_t accessorCount,
                  uint32_t options);
NlResult NlClose(NlHandle handle);
NlResult NlReadValue(NlHandle handle, const char* property, NlValue* value);
NlResult NlWriteValue(NlHandle handle, const char* property, const NlValue* value);
NlResult NlGetDescriptor(NlHandle handle, NlDescriptor* descriptor);
NlResult NlDispatch(NlHandle handle);
NlResult NlSetLog(NlLogFunction log);

} // namespace navlib
