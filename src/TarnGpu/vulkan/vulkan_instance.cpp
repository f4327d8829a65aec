/*
 * Wraps a VkInstance and turns its physical devices into adapter handles made by the resource
 * manager. The first successful enumeration is cached in the object, and the group query builds on
 * that same cache, so both queries hand out the same handles. Surfaces are passed straight to the
 * manager with the raw instance. The debug callback stands apart from the class and forwards
 * validation messages to the logger.
 */
#include "TarnGpu/vulkan/vulkan_instance.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
#include <cstring>

namespace TarnGpu {

// Severities without a case, such as verbose, are dropped. Returning VK_FALSE lets the Vulkan call
// that raised the message carry on; VK_TRUE would ask for it to be aborted.
VKAPI_ATTR VkBool32 VKAPI_CALL vulkanDebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (!data)
        return VK_FALSE;
    const char* message = data->pMessage ? data->pMessage : "";
    switch (severity) {
    case VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT:
        Logger::logger()->info("validation layer: {}", message);
        break;
    case VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT:
        Logger::logger()->warn("validation layer: {}", message);
        break;
    case VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT:
        Logger::logger()->error("validation layer: {}", message);
        break;
    default:
        break;
    }
    return VK_FALSE;
}

VulkanInstance::VulkanInstance(VulkanResourceManager* resourceManager_, VkInstance instance_,
                               VkDebugUtilsMessengerEXT messenger_, bool owned_,
                               std::vector<std::string> enabledExtensions_)
    : resourceManager(resourceManager_)
    , instance(instance_)
    , messenger(messenger_)
    , owned(owned_)
    , enabledExtensions(std::move(enabledExtensions_)) {}

std::vector<Extension> VulkanInstance::extensions() const {
    return VulkanInstanceRegistry::getInstanceExtensions();
}

bool VulkanInstance::hasEnabledExtension(const std::string& name) const {
    return std::find(enabledExtensions.begin(), enabledExtensions.end(), name) != enabledExtensions.end();
}

// Adapters are created once and the same handles returned afterwards, even if the list is empty. A
// failed enumeration leaves adaptersQueried unset, so the next call tries again.
std::vector<Handle<Adapter_t>> VulkanInstance::queryAdapters(const Handle<Instance_t>& instanceHandle) {
    if (adaptersQueried)
        return adapters;
    uint32_t count = 0;
    if (vkEnumeratePhysicalDevices(instance, &count, nullptr) != VK_SUCCESS)
        return {};
    std::vector<VkPhysicalDevice> physicalDevices(count);
    if (vkEnumeratePhysicalDevices(instance, &count, physicalDevices.data()) != VK_SUCCESS)
        return {};
    adaptersQueried = true;
    for (VkPhysicalDevice physicalDevice : physicalDevices)
        adapters.push_back(resourceManager->createAdapter(instanceHandle, physicalDevice));
    return adapters;
}

std::vector<AdapterGroup> VulkanInstance::queryAdapterGroups(const Handle<Instance_t>& instanceHandle) {
    const auto allAdapters = queryAdapters(instanceHandle);
    uint32_t count = 0;
    if (vkEnumeratePhysicalDeviceGroups(instance, &count, nullptr) != VK_SUCCESS)
        return {};
    // Vulkan reads sType in each element before filling it, so every one is initialised, not just
    // the first.
    std::vector<VkPhysicalDeviceGroupProperties> groups(count,
                                                        {VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_GROUP_PROPERTIES});
    if (vkEnumeratePhysicalDeviceGroups(instance, &count, groups.data()) != VK_SUCCESS)
        return {};
    std::vector<AdapterGroup> result;
    for (const auto& group : groups) {
        AdapterGroup adapterGroup;
        // Translates raw devices to handles in the group's own order: with adapters a, b for
        // devices A, B, a group listing B, A yields b, a. Devices without a matching adapter are
        // left out, so a group can come back empty.
        for (uint32_t i = 0; i < group.physicalDeviceCount; ++i) {
            for (const auto& handle : allAdapters) {
                const VulkanAdapter* adapter = resourceManager->getAdapter(handle);
                if (adapter && adapter->physicalDevice == group.physicalDevices[i])
                    adapterGroup.adapters.push_back(handle);
            }
        }
        result.push_back(std::move(adapterGroup));
    }
    return result;
}

Handle<Surface_t> VulkanInstance::createSurface(const SurfaceOptions& options) {
    return resourceManager->createSurface(instance, options);
}

} // namespace TarnGpu
