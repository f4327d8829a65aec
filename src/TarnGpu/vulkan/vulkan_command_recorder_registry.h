/*
 * Declares the store of command recorders, which pairs each new recorder with a command buffer.
 * Use deleteObject rather than a bare remove, since only deleteObject also deletes the buffer of
 * an unfinished recorder.
 */
#pragma once

#include "TarnGpu/command_recorder_options.h"
#include "TarnGpu/vulkan/vulkan_command_recorder.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanCommandRecorderRegistry : public VulkanRegistry<VulkanCommandRecorder, CommandRecorder_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<CommandRecorder_t> create(const Handle<Device_t>& device, const CommandRecorderOptions& options);
    void deleteObject(const Handle<CommandRecorder_t>& handle);
    // A recorder holds no Vulkan object of its own.
    void destroy(VulkanDevice&, VulkanCommandRecorder&) {}
};

} // namespace TarnGpu
