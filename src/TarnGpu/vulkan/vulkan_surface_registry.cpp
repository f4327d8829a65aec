/*
 * Registers window surfaces, either created from an XCB window or adopted from a caller. The owned
 * flag set at that point decides whether deletion also destroys the Vulkan surface or just drops
 * the record.
 */
#include "TarnGpu/vulkan/vulkan_surface_registry.h"

// clang-format off
#include <xcb/xcb.h> // before the Vulkan header that uses its types
#include <vulkan/vulkan_xcb.h>
// clang-format on

namespace TarnGpu {

Handle<Surface_t> VulkanSurfaceRegistry::create(VkInstance instance, const SurfaceOptions& options) {
    // An extension function, so it is looked up at run time; the result is null if the instance
    // lacks the XCB surface extension.
    auto createXcbSurface =
        reinterpret_cast<PFN_vkCreateXcbSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateXcbSurfaceKHR"));
    if (!createXcbSurface || !options.connection)
        return {};
    VkXcbSurfaceCreateInfoKHR info{VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR};
    info.connection = options.connection;
    info.window = options.window;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    if (createXcbSurface(instance, &info, nullptr, &surface) != VK_SUCCESS)
        return {};
    return emplace(VulkanSurface(surface, instance, true));
}

Handle<Surface_t> VulkanSurfaceRegistry::adopt(VkSurfaceKHR surface, VkInstance instance) {
    return emplace(VulkanSurface(surface, instance, false));
}

void VulkanSurfaceRegistry::deleteObject(const Handle<Surface_t>& handle) {
    VulkanSurface* surface = get(handle);
    if (!surface)
        return;
    // An adopted surface outlives its record here, since its caller still owns it.
    if (surface->owned)
        vkDestroySurfaceKHR(surface->instance, surface->surface, nullptr);
    remove(handle);
}

} // namespace TarnGpu
