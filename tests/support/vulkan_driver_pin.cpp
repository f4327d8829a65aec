// Linked into the Vulkan test programs of AddressSanitizer builds only: keeps
// the tests' Vulkan driver (lavapipe) loaded from start to exit.
//
// The Vulkan loader unloads the driver when the last instance is destroyed, and
// nearly every test makes an instance of its own. Mesa 22.3's lavapipe, at each
// load, allocates two blocks of 56 bytes under a once-only initialiser and keeps
// them only in its own globals, never freeing them. Once the driver is unmapped
// nothing points at them, and LeakSanitizer reports them at exit with an
// allocation stack that ends at an address of no module (the driver is gone):
// no suppression entry can name that. Kept loaded, the driver is initialised
// once and its blocks stay reachable, as in a program that keeps its instance.
#include <dlfcn.h>

namespace {

[[maybe_unused]] const void* const pinnedVulkanDriver =
    dlopen(DUOSCOPE_PINNED_VULKAN_DRIVER, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);

} // namespace
