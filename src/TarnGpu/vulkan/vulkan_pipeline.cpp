#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

} // namespace TarnGpu
