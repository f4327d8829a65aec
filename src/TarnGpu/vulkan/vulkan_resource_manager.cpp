#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"

#include <algorithm>
#include <optional>

namespace TarnGpu {

VulkanResourceManager::VulkanResourceManager() = default;
VulkanResourceManager::~VulkanResourceManager() = default;

} // namespace TarnGpu
