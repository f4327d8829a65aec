#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"

#include <algorithm>
#include <optional>

namespace TarnGpu {

VulkanResourceManager::VulkanResourceManager() = default;
VulkanResourceManager::~VulkanResourceManager() = default;

// --- Command buffers and recorders -----------------------------------------

void VulkanResourceManager::deleteRenderPassCommandRecorder(
    const Handle<RenderPassCommandRecorder_t>& handle) {
    // Left open, the pass would make every later command of its recorder, and
    // its finish(), invalid.
    if (VulkanRenderPassCommandRecorder* pass = m_renderPassRecorders.get(handle);
        pass && !pass->ended && m_commandRecorders.get(pass->parent)) {
        Logger::logger()->error("A render pass was dropped without end(); it is ended now");
        pass->end();
    }
    m_renderPassRecorders.remove(handle);
}

} // namespace TarnGpu
