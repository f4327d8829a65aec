/*
 * Turns sampler options into Vulkan samplers and keeps each one in the registry under a handle.
 * Creation resolves the device, fills the create info and calls Vulkan, and stores a record only
 * once that succeeds, so a failure is logged and gives back an empty handle. Deletion is passed to
 * the resource manager together with this registry, while destroy releases the Vulkan object
 * itself.
 */
#include "TarnGpu/vulkan/vulkan_sampler_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

namespace {

constexpr float kUnclampedMaxLod = 1000.0f; // VK_LOD_CLAMP_NONE

} // namespace

Handle<Sampler_t> VulkanSamplerRegistry::create(const Handle<Device_t>& deviceHandle,
                                                const SamplerOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating sampler: {}", int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    // The option enums are cast, not mapped, so their numeric values must stay equal to Vulkan's.
    info.magFilter = static_cast<VkFilter>(options.magFilter);
    info.minFilter = static_cast<VkFilter>(options.minFilter);
    info.mipmapMode = static_cast<VkSamplerMipmapMode>(options.mipmapFilter);
    info.addressModeU = static_cast<VkSamplerAddressMode>(options.u);
    info.addressModeV = static_cast<VkSamplerAddressMode>(options.v);
    info.addressModeW = static_cast<VkSamplerAddressMode>(options.w);
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = options.anisotropyEnabled;
    info.maxAnisotropy = options.maxAnisotropy;
    info.compareEnable = options.compareEnabled;
    info.compareOp = static_cast<VkCompareOp>(options.compare);
    info.minLod = options.lodMinClamp;
    info.maxLod = samplerMaxLod(options.lodMaxClamp);
    info.borderColor = static_cast<VkBorderColor>(0);
    // The option has the opposite sense to Vulkan's flag. Setting the flag brings Vulkan's extra
    // rules, such as equal filters and no anisotropy or comparison, which the options must already
    // meet.
    info.unnormalizedCoordinates = !options.normalizedCoordinates;
    VkSampler sampler = VK_NULL_HANDLE;
    const VkResult result = vkCreateSampler(device->device, &info, nullptr, &sampler);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating sampler: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_SAMPLER, uint64_t(sampler), options.label);
    VulkanSampler vulkanSampler;
    vulkanSampler.sampler = sampler;
    vulkanSampler.device = deviceHandle;
    return emplace(std::move(vulkanSampler));
}

// Only an exact match with kUnclampedLod is replaced: a clamp of 4.0 stays 4.0, while the
// unclamped value becomes 1000.0.
float samplerMaxLod(float lodMaxClamp) {
    return lodMaxClamp == kUnclampedLod ? kUnclampedMaxLod : lodMaxClamp;
}

void VulkanSamplerRegistry::deleteObject(const Handle<Sampler_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

// Leaves the registry record in place; only the Vulkan object goes.
void VulkanSamplerRegistry::destroy(VulkanDevice& device, VulkanSampler& sampler) {
    vkDestroySampler(device.device, sampler.sampler, nullptr);
}

} // namespace TarnGpu
