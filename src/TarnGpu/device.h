/*
 * Declares the object that owns the queue wrappers and acts as the factory for the other GPU
 * objects. Queues are made once, in the constructor, while the remaining objects are created on
 * request and returned by value. Options with a default argument may be left out where the
 * defaults of their structure are enough.
 */
#pragma once

#include "TarnGpu/bind_group.h"
#include "TarnGpu/bind_group_layout.h"
#include "TarnGpu/buffer.h"
#include "TarnGpu/command_recorder.h"
#include "TarnGpu/compute_pipeline.h"
#include "TarnGpu/fence.h"
#include "TarnGpu/gpu_object.h"
#include "TarnGpu/gpu_semaphore.h"
#include "TarnGpu/graphics_pipeline.h"
#include "TarnGpu/pipeline_layout.h"
#include "TarnGpu/queue.h"
#include "TarnGpu/sampler.h"
#include "TarnGpu/shader_module.h"
#include "TarnGpu/swapchain.h"
#include "TarnGpu/texture.h"

#include <vector>

namespace TarnGpu {

class Device : public GpuObject<Device_t> {
public:
    // Leaves the device without queues, and no later call adds any; a usable device comes from the
    // other constructor.
    Device() = default;
    // Creates the device's queues for the queue requests it was made with.
    Device(GraphicsApi* api, const Handle<Adapter_t>& adapter, const Handle<Device_t>& handle,
           const std::vector<QueueRequest>& queueRequests);

    const Handle<Adapter_t>& adapter() const noexcept { return m_adapter; }
    // The reference points into this device, so it must not outlive it. The list may be empty if
    // the backend device was not found.
    const std::vector<Queue>& queues() const noexcept { return m_queues; }
    GpuResult waitUntilIdle();

    Swapchain createSwapchain(const SwapchainOptions& options);
    Texture createTexture(const TextureOptions& options);
    // Null initial data, the default, means that no starting contents are supplied.
    Buffer createBuffer(const BufferOptions& options, const void* initialData = nullptr);
    ShaderModule createShaderModule(const std::vector<uint32_t>& code);
    PipelineLayout createPipelineLayout(const PipelineLayoutOptions& options = {});
    GraphicsPipeline createGraphicsPipeline(const GraphicsPipelineOptions& options);
    ComputePipeline createComputePipeline(const ComputePipelineOptions& options);
    GpuSemaphore createGpuSemaphore(const GpuSemaphoreOptions& options = {});
    CommandRecorder createCommandRecorder(const CommandRecorderOptions& options = {});
    BindGroup createBindGroup(const BindGroupOptions& options);
    BindGroupLayout createBindGroupLayout(const BindGroupLayoutOptions& options = {});
    Sampler createSampler(const SamplerOptions& options = {});
    Fence createFence(const FenceOptions& options = {});

private:
    Handle<Adapter_t> m_adapter;
    std::vector<Queue> m_queues;
};

} // namespace TarnGpu
