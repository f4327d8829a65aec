/*
 * Represents one Vulkan instance, whether created by the resource manager or adopted from outside,
 * and answers queries for its extensions, adapters and surfaces. Adapters and surfaces it produces
 * are stored in the resource manager, and callers get handles to them.
 */
#pragma once

#include "TarnGpu/api/api_objects.h"

#include <string>
#include <vector>
#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;

// Receives the validation layer's messages and logs them to the "TarnGpu"
// logger; never asks Vulkan to abort the call.
VKAPI_ATTR VkBool32 VKAPI_CALL vulkanDebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT types,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                   void* user);

class VulkanInstance : public ApiInstance {
public:
    VulkanInstance() = default;
    VulkanInstance(VulkanResourceManager* resourceManager, VkInstance instance,
                   VkDebugUtilsMessengerEXT messenger, bool owned,
                   std::vector<std::string> enabledExtensions);

    std::vector<Extension> extensions() const override;
    std::vector<Handle<Adapter_t>> queryAdapters(const Handle<Instance_t>& instanceHandle) override;
    std::vector<AdapterGroup> queryAdapterGroups(const Handle<Instance_t>& instanceHandle) override;
    Handle<Surface_t> createSurface(const SurfaceOptions& options) override;

    // Exact name match against the list given at construction. For an adopted instance that is
    // whatever the adopter passed in.
    bool hasEnabledExtension(const std::string& name) const;

    // Not owned, and must be set before adapters or surfaces are requested.
    VulkanResourceManager* resourceManager = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    // When false, deleteInstance destroys neither the messenger nor the instance.
    bool owned = false;
    std::vector<std::string> enabledExtensions;
    std::vector<Handle<Adapter_t>> adapters; // enumerated once
    // Separates "not asked yet" from "asked, and there were none".
    bool adaptersQueried = false;
};

} // namespace TarnGpu
