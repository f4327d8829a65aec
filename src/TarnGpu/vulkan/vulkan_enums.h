#pragma once

#include "TarnGpu/gpu_core.h"

#include <string>
#include <vulkan/vulkan.h>

// Conversions between the layer's enumerations and Vulkan's. Most values are
// identical and are cast; these are the ones that are not.
namespace TarnGpu {

VkImageType textureTypeToVkImageType(TextureType type);
AdapterDeviceType vkPhysicalDeviceTypeToAdapterDeviceType(VkPhysicalDeviceType type);

// For the core barrier entry point, which takes 32-bit masks: the high bits
// (synchronization2 only) are dropped with a warning.
VkAccessFlags accessFlagsToVkAccessFlagBits(AccessFlags flags);
VkPipelineStageFlags pipelineStageFlagsToVkPipelineStageFlagBits(PipelineStageFlags flags);

PresentResult vkResultToPresentResult(VkResult result);
// The sampler's max LOD: the unclamped marker 2^31 becomes Vulkan's 1000.
float samplerMaxLod(float lodMaxClamp);

template <typename Enum>
constexpr auto toVk(Enum value) {
    return static_cast<std::underlying_type_t<Enum>>(value);
}

} // namespace TarnGpu
