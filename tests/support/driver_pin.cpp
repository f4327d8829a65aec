// Linked into the test programs, and into the two viewers the tests start, in
// AddressSanitizer builds only: keeps the software drivers (lavapipe for
// Vulkan, Mesa's swrast DRI driver for OpenGL) loaded from start to exit.
//
// The Vulkan loader unloads its driver when the last instance is destroyed,
// and GLX unloads the DRI driver with the last display connection that used
// it; nearly every test, and every viewer at exit, does one or the other.
// Mesa 22.3's drivers keep blocks in their own globals that they never free
// (lavapipe two of 56 bytes per load, the GL driver the buffers of its shader
// cache). Once a driver is unmapped nothing points at them, and LeakSanitizer
// reports them at exit with allocation stacks that end at an address of no
// module, or of whichever library was mapped there later: no suppression entry
// can name that. Worse, an unloaded driver's thread-local storage stays in the
// threads' tables, and LeakSanitizer's scan of it crashes ("Tracer caught
// signal 11"). Kept loaded, each driver is initialised once and its blocks stay
// reachable, as in a program that keeps its instance and its display.
#include <dlfcn.h>

namespace {

void* pin(const char* path) {
    return *path ? dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE) : nullptr;
}

[[maybe_unused]] const void* const pinnedVulkanDriver = pin(DUOSCOPE_PINNED_VULKAN_DRIVER);
[[maybe_unused]] const void* const pinnedGlDriver = pin(DUOSCOPE_PINNED_GL_DRIVER);

} // namespace
