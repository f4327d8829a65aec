/*
 * Opens compute passes on a command recorder and closes those that are dropped early. A pass keeps
 * its parent as a handle and looks it up again on deletion, so the parent may be gone by then.
 */
#include "TarnGpu/vulkan/vulkan_compute_pass_command_recorder_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<ComputePassCommandRecorder_t>
VulkanComputePassCommandRecorderRegistry::create(const Handle<Device_t>& deviceHandle,
                                                 const Handle<CommandRecorder_t>& commandRecorderHandle) {
    VulkanCommandRecorder* commandRecorder = m_manager.getCommandRecorder(commandRecorderHandle);
    if (!commandRecorder) {
        Logger::logger()->error("Could not find a valid command recorder");
        return {};
    }
    // canBeginPass reports the reason itself, so nothing is logged here.
    if (!commandRecorder->canBeginPass())
        return {};
    VulkanComputePassCommandRecorder recorder;
    recorder.resourceManager = &m_manager;
    recorder.parent = commandRecorderHandle;
    recorder.device = deviceHandle;
    // Marking the parent makes canBeginPass refuse a second pass while this one is open.
    commandRecorder->openPass = VulkanCommandRecorder::OpenPass::Compute;
    return emplace(std::move(recorder));
}

void VulkanComputePassCommandRecorderRegistry::deleteObject(
    const Handle<ComputePassCommandRecorder_t>& handle) {
    // An already ended pass, or one whose parent is gone, is just removed.
    if (VulkanComputePassCommandRecorder* pass = get(handle);
        pass && !pass->ended && m_manager.getCommandRecorder(pass->parent)) {
        Logger::logger()->error("A compute pass was dropped without end(); it is ended now");
        pass->end();
    }
    remove(handle);
}

} // namespace TarnGpu
