/*
 * Builds the device wrapper and everything created from it. Construction fetches the backend
 * device and wraps the queues it makes; afterwards each create method passes the device handle and
 * options to the resource manager and wraps the handle that comes back. Creating a command
 * recorder takes one more step, because recording must have begun before the recorder is handed
 * out.
 */
#include "TarnGpu/device.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

// The handle is passed to the base twice because a device is its own owning device, whereas other
// objects pass the device's handle and then their own.
Device::Device(GraphicsApi* api, const Handle<Adapter_t>& adapter, const Handle<Device_t>& handle,
               const std::vector<QueueRequest>& queueRequests)
    : GpuObject(api, handle, handle)
    , m_adapter(adapter) {
    // Without a resource manager or a backend device the constructor stops early, leaving the
    // handle and adapter set but the queue list empty.
    ApiDevice* device = resourceManager() ? resourceManager()->getDevice(handle) : nullptr;
    if (!device)
        return;
    // Queues are wrapped in the order the backend returns them, so an index into queues() follows
    // that order.
    for (const auto& description : device->createQueues(handle, queueRequests))
        m_queues.emplace_back(api, description);
}

// A device that cannot be looked up reports DeviceLost, so callers handle it like a device the
// driver has lost.
GpuResult Device::waitUntilIdle() {
    ApiDevice* device = backend("Device::waitUntilIdle");
    return device ? device->waitUntilIdle() : GpuResult::DeviceLost;
}

Swapchain Device::createSwapchain(const SwapchainOptions& options) {
    return Swapchain(m_api, m_handle, resourceManager()->createSwapchain(m_handle, options));
}

Texture Device::createTexture(const TextureOptions& options) {
    return Texture(m_api, m_handle, resourceManager()->createTexture(m_handle, options));
}

// The initial data goes along with the creation request, so no separate upload call is made here;
// its size is not passed separately.
Buffer Device::createBuffer(const BufferOptions& options, const void* initialData) {
    return Buffer(m_api, m_handle, resourceManager()->createBuffer(m_handle, options, initialData));
}

ShaderModule Device::createShaderModule(const std::vector<uint32_t>& code) {
    return ShaderModule(m_api, m_handle, resourceManager()->createShaderModule(m_handle, code));
}

PipelineLayout Device::createPipelineLayout(const PipelineLayoutOptions& options) {
    return PipelineLayout(m_api, m_handle, resourceManager()->createPipelineLayout(m_handle, options));
}

GraphicsPipeline Device::createGraphicsPipeline(const GraphicsPipelineOptions& options) {
    return GraphicsPipeline(m_api, m_handle, resourceManager()->createGraphicsPipeline(m_handle, options));
}

ComputePipeline Device::createComputePipeline(const ComputePipelineOptions& options) {
    return ComputePipeline(m_api, m_handle, resourceManager()->createComputePipeline(m_handle, options));
}

GpuSemaphore Device::createGpuSemaphore(const GpuSemaphoreOptions& options) {
    return GpuSemaphore(m_api, m_handle, resourceManager()->createGpuSemaphore(m_handle, options));
}

CommandRecorder Device::createCommandRecorder(const CommandRecorderOptions& options) {
    CommandRecorder recorder(m_api, m_handle, resourceManager()->createCommandRecorder(m_handle, options));
    // A new recorder is already recording; one that cannot record is none.
    ApiCommandRecorder* api = resourceManager()->getCommandRecorder(recorder.handle());
    // Covers both a failed lookup and a failed begin; either way the caller receives an empty
    // recorder and must test for it before recording.
    if (!api || api->begin() != GpuResult::Success)
        return {};
    return recorder;
}

BindGroup Device::createBindGroup(const BindGroupOptions& options) {
    return BindGroup(m_api, m_handle, resourceManager()->createBindGroup(m_handle, options));
}

BindGroupLayout Device::createBindGroupLayout(const BindGroupLayoutOptions& options) {
    return BindGroupLayout(m_api, m_handle, resourceManager()->createBindGroupLayout(m_handle, options));
}

Sampler Device::createSampler(const SamplerOptions& options) {
    return Sampler(m_api, m_handle, resourceManager()->createSampler(m_handle, options));
}

Fence Device::createFence(const FenceOptions& options) {
    return Fence(m_api, m_handle, resourceManager()->createFence(m_handle, options));
}

} // namespace TarnGpu
