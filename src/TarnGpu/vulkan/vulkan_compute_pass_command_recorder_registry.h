/*
 * Declares the store of compute passes, each tied to the command recorder it was opened on.
 * Creation marks that recorder as having an open pass, and deleteObject ends a pass still open
 * before its entry goes.
 */
#pragma once

#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_render_pass_command_recorder.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanComputePassCommandRecorderRegistry
    : public VulkanRegistry<VulkanComputePassCommandRecorder, ComputePassCommandRecorder_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<ComputePassCommandRecorder_t> create(const Handle<Device_t>& device,
                                                const Handle<CommandRecorder_t>& commandRecorder);
    void deleteObject(const Handle<ComputePassCommandRecorder_t>& handle);
    // A pass holds no Vulkan object of its own.
    void destroy(VulkanDevice&, VulkanComputePassCommandRecorder&) {}
};

} // namespace TarnGpu
