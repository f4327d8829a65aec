/*
 * Keeps the live render pass recorders and resolves handles to them. The resource manager calls
 * destroy on this registry by the same name as on the other kinds in its teardown list, so the
 * method has to exist although it does nothing.
 */
#pragma once

#include "TarnGpu/render_pass_command_recorder_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_render_pass_command_recorder.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanRenderPassCommandRecorderRegistry
    : public VulkanRegistry<VulkanRenderPassCommandRecorder, RenderPassCommandRecorder_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<RenderPassCommandRecorder_t> create(const Handle<Device_t>& device,
                                               const Handle<CommandRecorder_t>& commandRecorder,
                                               const RenderPassCommandRecorderOptions& options);
    void deleteObject(const Handle<RenderPassCommandRecorder_t>& handle);
    // A pass holds no Vulkan object of its own.
    void destroy(VulkanDevice&, VulkanRenderPassCommandRecorder&) {}
};

} // namespace TarnGpu
