/*
 * Translates between the layer's enumerations and Vulkan's where a plain cast is not enough. Two
 * functions turn driver answers into the layer's own values, with a fallback for values they do
 * not list. The others prepare arguments for Vulkan calls, folding the cube type into 2D and
 * narrowing 64-bit flag masks to 32 bits. None of them keeps state.
 */
#include "TarnGpu/vulkan/vulkan_enums.h"

#include "TarnGpu/utils/logging.h"

namespace TarnGpu {

VkImageType textureTypeToVkImageType(TextureType type) {
    // A cube is a 2D image with six layers.
    if (type == TextureType::TextureTypeCube)
        return VK_IMAGE_TYPE_2D;
    // The remaining types are cast, so their numbers must stay equal to those of VkImageType.
    return static_cast<VkImageType>(type);
}

AdapterDeviceType vkPhysicalDeviceTypeToAdapterDeviceType(VkPhysicalDeviceType type) {
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_OTHER:
        return AdapterDeviceType::Other;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
        return AdapterDeviceType::IntegratedGpu;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
        return AdapterDeviceType::DiscreteGpu;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
        return AdapterDeviceType::VirtualGpu;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
        return AdapterDeviceType::Cpu;
    default:
        Logger::logger()->warn("Unknown adapter type");
        // A device type added to Vulkan later ends up here, so callers must be ready for MaxEnum.
        return AdapterDeviceType::MaxEnum;
    }
}

VkAccessFlags accessFlagsToVkAccessFlagBits(AccessFlags flags) {
    // Flags are 64 bits wide. A mask of 0x100000020 has bit 32 set, so it logs the warning and
    // comes back as 0x20.
    const uint64_t mask = flags.toInt();
    if (mask >> 32)
        Logger::logger()->warn(
            "The requested AccessFlags are not supported without the VK_KHR_Synchronization2 "
            "extension.");
    return static_cast<VkAccessFlags>(mask & 0xffffffffu);
}

VkPipelineStageFlags pipelineStageFlagsToVkPipelineStageFlagBits(PipelineStageFlags flags) {
    const uint64_t mask = flags.toInt();
    if (mask >> 32)
        Logger::logger()->warn("The requested PipelineStageFlags are not supported without the "
                               "VK_KHR_Synchronization2 extension.");
    return static_cast<VkPipelineStageFlags>(mask & 0xffffffffu);
}

PresentResult vkResultToPresentResult(VkResult result) {
    switch (result) {
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
        return PresentResult::OutOfMemory;
    case VK_ERROR_DEVICE_LOST:
        return PresentResult::DeviceLost;
    case VK_ERROR_OUT_OF_DATE_KHR:
        return PresentResult::OutOfDate;
    case VK_ERROR_SURFACE_LOST_KHR:
    case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT:
        return PresentResult::SurfaceLost;
    // A suboptimal swapchain can still be presented to, so it counts as success and is not
    // reported as OutOfDate.
    case VK_SUCCESS:
    case VK_SUBOPTIMAL_KHR:
        return PresentResult::Success;
    default:
        // Never success for a result nobody expected: the caller must not
        // present or draw into an image it may not have.
        return PresentResult::Error;
    }
}

} // namespace TarnGpu
