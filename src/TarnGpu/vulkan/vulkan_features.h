#pragma once

#include "TarnGpu/adapter_options.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

// The one mapping between our AdapterFeatures and Vulkan's feature structs.
// Adapters read features through it, devices request them through it, so a
// field added on one side cannot be forgotten on the other.

void readCoreFeatures(const VkPhysicalDeviceFeatures& from, AdapterFeatures& to);
VkPhysicalDeviceFeatures toVkCoreFeatures(const AdapterFeatures& from);

void readDescriptorIndexingFeatures(const VkPhysicalDeviceDescriptorIndexingFeatures& from,
                                    AdapterFeatures& to);
// The returned struct has sType set and pNext null.
VkPhysicalDeviceDescriptorIndexingFeatures toVkDescriptorIndexingFeatures(const AdapterFeatures& from);

} // namespace TarnGpu
