/*
 * Describes one Vulkan physical device in the library's own types. The constructor takes a
 * snapshot of extensions, properties, limits, features and queue families, in that order, because
 * the choice of feature structures depends on the extension list and the API version read before
 * it. Surface questions are not cached: each call resolves the surface handle through the resource
 * manager and asks the driver again. An unknown surface or a failed first query gives false or an
 * empty result, not an error code.
 */
#include "TarnGpu/vulkan/vulkan_adapter.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_features.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <cstring>

namespace TarnGpu {

VulkanAdapter::VulkanAdapter(VulkanResourceManager* resourceManager_, VkPhysicalDevice physicalDevice_,
                             const Handle<Instance_t>& instance_)
    : resourceManager(resourceManager_)
    , physicalDevice(physicalDevice_)
    , instance(instance_) {
    // Has to come first: hasExtension() below searches the list this fills, and an empty list
    // would leave only the API version to decide.
    queryExtensions();

    // Linked through pNext, so the one properties call below fills both structures.
    VkPhysicalDeviceMultiviewProperties multiviewProperties{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MULTIVIEW_PROPERTIES};
    VkPhysicalDeviceProperties2 properties2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2,
                                            &multiviewProperties};
    vkGetPhysicalDeviceProperties2(physicalDevice, &properties2);
    const VkPhysicalDeviceProperties& p = properties2.properties;
    m_properties.apiVersion = p.apiVersion;
    m_properties.driverVersion = p.driverVersion;
    m_properties.vendorID = p.vendorID;
    m_properties.deviceID = p.deviceID;
    m_properties.deviceType = vkPhysicalDeviceTypeToAdapterDeviceType(p.deviceType);
    m_properties.deviceName = p.deviceName;
    m_properties.limits.maxImageDimension2D = p.limits.maxImageDimension2D;
    m_properties.limits.maxImageArrayLayers = p.limits.maxImageArrayLayers;
    m_properties.limits.maxBoundDescriptorSets = p.limits.maxBoundDescriptorSets;
    m_properties.limits.maxPushConstantsSize = p.limits.maxPushConstantsSize;
    m_properties.limits.bufferImageGranularity = p.limits.bufferImageGranularity;
    m_properties.limits.nonCoherentAtomSize = p.limits.nonCoherentAtomSize;
    m_properties.limits.minUniformBufferOffsetAlignment = p.limits.minUniformBufferOffsetAlignment;
    m_properties.limits.minStorageBufferOffsetAlignment = p.limits.minStorageBufferOffsetAlignment;
    m_properties.limits.timestampPeriod = p.limits.timestampPeriod;
    m_properties.limits.maxMultiviewViewCount = multiviewProperties.maxMultiviewViewCount;
    m_properties.limits.framebufferColorSampleCounts = p.limits.framebufferColorSampleCounts;

    // Naming only sType zero-initialises the rest of each structure. A structure that is never
    // linked therefore reads as all features off, and a null pNext ends the chain.
    VkPhysicalDeviceSynchronization2Features sync2{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SYNCHRONIZATION_2_FEATURES};
    VkPhysicalDeviceDescriptorIndexingFeatures indexing{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES};
    VkPhysicalDeviceMultiviewFeatures multiview{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MULTIVIEW_FEATURES};
    VkPhysicalDeviceUniformBufferStandardLayoutFeatures standardLayout{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_UNIFORM_BUFFER_STANDARD_LAYOUT_FEATURES};
    // Either route is enough, since these extensions became core in 1.3 and 1.2. A 1.2 device that
    // lists neither extension gets indexing but not synchronization2.
    const bool hasSync2 =
        hasExtension(VK_KHR_SYNCHRONIZATION_2_EXTENSION_NAME) || VK_API_VERSION_MINOR(p.apiVersion) >= 3;
    const bool hasIndexing =
        hasExtension(VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME) || VK_API_VERSION_MINOR(p.apiVersion) >= 2;
    // The chain is built from its tail, each step putting a structure in front of the current
    // head. With both optional ones present it runs features2, sync2, indexing, standardLayout,
    // multiview; with neither it starts at standardLayout. Optional structures are linked only
    // when the device knows them.
    standardLayout.pNext = &multiview;
    void* chain = &standardLayout;
    if (hasIndexing) {
        indexing.pNext = chain;
        chain = &indexing;
    }
    if (hasSync2) {
        sync2.pNext = chain;
        chain = &sync2;
    }
    VkPhysicalDeviceFeatures2 features2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, chain};
    vkGetPhysicalDeviceFeatures2(physicalDevice, &features2);
    readCoreFeatures(features2.features, m_features);
    m_features.uniformBufferStandardLayout = standardLayout.uniformBufferStandardLayout;
    m_features.multiView = multiview.multiview;
    m_features.multiViewGeometryShader = multiview.multiviewGeometryShader;
    m_features.multiViewTessellationShader = multiview.multiviewTessellationShader;
    m_features.hasDescriptorIndexing = hasIndexing;
    if (hasIndexing)
        readDescriptorIndexingFeatures(indexing, m_features);
    // Knowing the extension or version is not enough; the driver must also report the feature
    // itself as supported.
    m_features.synchronization2 = hasSync2 && sync2.synchronization2;

    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, families.data());
    // Order matters: an entry's position in m_queueTypes is its Vulkan queue family index, which
    // supportsPresentation() hands straight to the driver. Skipping or sorting families here would
    // break that.
    for (const auto& family : families) {
        m_queueTypes.push_back(
            {QueueFlags::fromInt(family.queueFlags),
             family.queueCount,
             family.timestampValidBits,
             {family.minImageTransferGranularity.width, family.minImageTransferGranularity.height,
              family.minImageTransferGranularity.depth}});
    }
}

// Uses Vulkan's two-call pattern, first for the count and then for the data. Either failure is
// logged and leaves m_extensions empty, so construction goes on as if the device had no
// extensions.
void VulkanAdapter::queryExtensions() {
    uint32_t count = 0;
    if (vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, nullptr) != VK_SUCCESS) {
        Logger::logger()->critical("Unable to enumerate instance extensions");
        return;
    }
    std::vector<VkExtensionProperties> properties(count);
    if (vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, properties.data()) !=
        VK_SUCCESS) {
        Logger::logger()->critical("Unable to query instance extensions");
        return;
    }
    // Bounded by count and not by the vector's size, because the second call rewrites count with
    // the number of entries it actually filled.
    for (uint32_t i = 0; i < count; ++i)
        m_extensions.push_back({properties[i].extensionName, properties[i].specVersion});
}

bool VulkanAdapter::hasExtension(const char* name) const {
    for (const auto& extension : m_extensions)
        if (extension.name == name)
            return true;
    return false;
}

bool VulkanAdapter::supportsPresentation(const Handle<Surface_t>& surfaceHandle, uint32_t queueTypeIndex) {
    const VulkanSurface* surface = resourceManager->getSurface(surfaceHandle);
    // The index check comes before the driver call because Vulkan requires a queue family index
    // below the family count; with two families, index 2 is refused here.
    if (!surface || queueTypeIndex >= m_queueTypes.size())
        return false;
    VkBool32 supported = VK_FALSE;
    if (vkGetPhysicalDeviceSurfaceSupportKHR(physicalDevice, queueTypeIndex, surface->surface, &supported) !=
        VK_SUCCESS)
        return false;
    return supported == VK_TRUE;
}

std::vector<PresentMode> VulkanAdapter::presentModes(const Handle<Surface_t>& surfaceHandle) {
    const VulkanSurface* surface = resourceManager->getSurface(surfaceHandle);
    if (!surface)
        return {};
    uint32_t count = 0;
    if (vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface->surface, &count, nullptr) !=
        VK_SUCCESS)
        return {};
    std::vector<VkPresentModeKHR> modes(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(physicalDevice, surface->surface, &count, modes.data());
    std::vector<PresentMode> result;
    // The cast does no mapping, so PresentMode values must stay numerically equal to those of
    // VkPresentModeKHR.
    for (uint32_t i = 0; i < count; ++i)
        result.push_back(static_cast<PresentMode>(modes[i]));
    return result;
}

SurfaceCapabilities VulkanAdapter::surfaceCapabilities(const Handle<Surface_t>& surfaceHandle) {
    const VulkanSurface* surface = resourceManager->getSurface(surfaceHandle);
    if (!surface)
        return {};
    VkSurfaceCapabilitiesKHR caps{};
    if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface->surface, &caps) != VK_SUCCESS)
        return {};
    // Values are passed on raw, including Vulkan's special cases: a maxImageCount of 0 means no
    // upper limit, and a current extent of 0xFFFFFFFF in both dimensions means the swapchain
    // decides the size. Handle both before clamping.
    return {caps.minImageCount,
            caps.maxImageCount,
            {caps.currentExtent.width, caps.currentExtent.height},
            {caps.minImageExtent.width, caps.minImageExtent.height},
            {caps.maxImageExtent.width, caps.maxImageExtent.height},
            caps.maxImageArrayLayers};
}

std::vector<SurfaceFormat> VulkanAdapter::surfaceFormats(const Handle<Surface_t>& surfaceHandle) {
    const VulkanSurface* surface = resourceManager->getSurface(surfaceHandle);
    if (!surface)
        return {};
    uint32_t count = 0;
    if (vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface->surface, &count, nullptr) != VK_SUCCESS)
        return {};
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physicalDevice, surface->surface, &count, formats.data());
    std::vector<SurfaceFormat> result;
    // Format and ColorSpace are cast by value as well, so their enumerators have to match Vulkan's
    // numbers.
    for (const auto& format : formats)
        result.push_back({static_cast<Format>(format.format), static_cast<ColorSpace>(format.colorSpace)});
    return result;
}

bool VulkanAdapter::supportsDepthStencilAttachment(Format format) const {
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(physicalDevice, static_cast<VkFormat>(format), &properties);
    // Looks at optimal tiling only: a format that offers depth-stencil use just for linear images
    // counts as unsupported.
    return (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0;
}

} // namespace TarnGpu
