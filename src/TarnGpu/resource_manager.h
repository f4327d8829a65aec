/*
 * The abstract interface between the front end and a graphics backend. Most kinds of object follow
 * one pattern: a create call turns options into a handle, a get call resolves the handle to a
 * backend object, and a delete call ends its life. Most create calls also take the device handle
 * that the new object belongs to. Front-end classes keep the handle and call get whenever they
 * need the object, so a stale handle can be noticed instead of followed. Handles other than the
 * null one can be issued by a Pool alone, as Handle's constructor is private to it.
 */
#pragma once

#include "TarnGpu/adapter_options.h"
#include "TarnGpu/api/api_objects.h"
#include "TarnGpu/bind_group_layout_options.h"
#include "TarnGpu/bind_group_options.h"
#include "TarnGpu/buffer_options.h"
#include "TarnGpu/command_recorder_options.h"
#include "TarnGpu/graphics_pipeline_options.h"
#include "TarnGpu/handle.h"
#include "TarnGpu/pipeline_layout_options.h"
#include "TarnGpu/render_pass_command_recorder_options.h"
#include "TarnGpu/sampler_options.h"
#include "TarnGpu/swapchain_options.h"
#include "TarnGpu/sync_options.h"
#include "TarnGpu/texture_options.h"

#include <vector>

namespace TarnGpu {

// Owner of every backend object. Front-end objects hold handles into it; the
// operations below come in a fixed order that every backend keeps.
class ResourceManager {
public:
    // Virtual so that deleting a backend through this base class runs the backend's own
    // destructor.
    virtual ~ResourceManager() = default;

    virtual Handle<Instance_t> createInstance(const InstanceOptions& options) = 0;
    // In Vulkan an instance goes last: its devices and surfaces have to be destroyed before it.
    virtual void deleteInstance(const Handle<Instance_t>& handle) = 0;
    // Callers test the result for null before use, here and for the other getters. The pointer is
    // meant for immediate use; the handle is what may be stored.
    virtual ApiInstance* getInstance(const Handle<Instance_t>& handle) = 0;

    // Adapters have no create call, since they come from ApiInstance::queryAdapters. Vulkan has no
    // call to destroy a physical device either, hence remove and not delete.
    virtual void removeAdapter(const Handle<Adapter_t>& handle) = 0;
    virtual ApiAdapter* getAdapter(const Handle<Adapter_t>& handle) = 0;

    // `usedQueueRequests` receives the queue requests the device was created
    // with (the default one when the options named none).
    virtual Handle<Device_t> createDevice(const Handle<Adapter_t>& adapter, const DeviceOptions& options,
                                          std::vector<QueueRequest>& usedQueueRequests) = 0;
    // Vulkan requires the objects made from a device to be destroyed before the device is, and its
    // queues to be idle.
    virtual void deleteDevice(const Handle<Device_t>& handle) = 0;
    virtual ApiDevice* getDevice(const Handle<Device_t>& handle) = 0;

    // Queues come into being with their device and end with it, so there is neither a create nor a
    // delete call for them.
    virtual void removeQueue(const Handle<Queue_t>& handle) = 0;
    virtual ApiQueue* getQueue(const Handle<Queue_t>& handle) = 0;

    // Surfaces are created through ApiInstance::createSurface but deleted here. A swapchain built
    // on a surface has to go first.
    virtual void deleteSurface(const Handle<Surface_t>& handle) = 0;
    virtual ApiSurface* getSurface(const Handle<Surface_t>& handle) = 0;

    virtual Handle<Swapchain_t> createSwapchain(const Handle<Device_t>& device,
                                                const SwapchainOptions& options) = 0;
    // The GPU must have finished with the swapchain's images before this call.
    virtual void deleteSwapchain(const Handle<Swapchain_t>& handle) = 0;
    virtual ApiSwapchain* getSwapchain(const Handle<Swapchain_t>& handle) = 0;

    virtual Handle<Texture_t> createTexture(const Handle<Device_t>& device,
                                            const TextureOptions& options) = 0;
    // Vulkan wants the views of a texture destroyed no later than the texture, and no pending work
    // that still uses it.
    virtual void deleteTexture(const Handle<Texture_t>& handle) = 0;
    virtual ApiTexture* getTexture(const Handle<Texture_t>& handle) = 0;

    // Takes both the device and the texture handle, so the texture has to be live when the view is
    // made.
    virtual Handle<TextureView_t> createTextureView(const Handle<Device_t>& device,
                                                    const Handle<Texture_t>& texture,
                                                    const TextureViewOptions& options) = 0;
    virtual void deleteTextureView(const Handle<TextureView_t>& handle) = 0;
    virtual ApiTextureView* getTextureView(const Handle<TextureView_t>& handle) = 0;

    // `initialData` arrives without a length, so it has to match the size given in the options.
    virtual Handle<Buffer_t> createBuffer(const Handle<Device_t>& device, const BufferOptions& options,
                                          const void* initialData) = 0;
    // Submitted commands may still read a buffer after submit returns; wait on a fence or for an
    // idle queue before deleting it.
    virtual void deleteBuffer(const Handle<Buffer_t>& handle) = 0;
    virtual ApiBuffer* getBuffer(const Handle<Buffer_t>& handle) = 0;

    // SPIR-V is a stream of 32-bit words, so a 1024-byte shader file becomes 256 elements.
    virtual Handle<ShaderModule_t> createShaderModule(const Handle<Device_t>& device,
                                                      const std::vector<uint32_t>& code) = 0;
    // In Vulkan a module may be destroyed once the pipelines using it have been created.
    virtual void deleteShaderModule(const Handle<ShaderModule_t>& handle) = 0;
    virtual ApiShaderModule* getShaderModule(const Handle<ShaderModule_t>& handle) = 0;

    // Bind group layouts come first, then the pipeline layout that lists them, then the pipelines
    // that refer to it.
    virtual Handle<PipelineLayout_t> createPipelineLayout(const Handle<Device_t>& device,
                                                          const PipelineLayoutOptions& options) = 0;
    virtual void deletePipelineLayout(const Handle<PipelineLayout_t>& handle) = 0;
    virtual ApiPipelineLayout* getPipelineLayout(const Handle<PipelineLayout_t>& handle) = 0;

    // The options refer to shader modules and a layout by handle, so those have to be live during
    // this call.
    virtual Handle<GraphicsPipeline_t> createGraphicsPipeline(const Handle<Device_t>& device,
                                                              const GraphicsPipelineOptions& options) = 0;
    virtual void deleteGraphicsPipeline(const Handle<GraphicsPipeline_t>& handle) = 0;
    virtual ApiGraphicsPipeline* getGraphicsPipeline(const Handle<GraphicsPipeline_t>& handle) = 0;

    // Takes one shader stage and a layout, without the fixed-function state of a graphics
    // pipeline.
    virtual Handle<ComputePipeline_t> createComputePipeline(const Handle<Device_t>& device,
                                                            const ComputePipelineOptions& options) = 0;
    virtual void deleteComputePipeline(const Handle<ComputePipeline_t>& handle) = 0;
    virtual ApiComputePipeline* getComputePipeline(const Handle<ComputePipeline_t>& handle) = 0;

    virtual Handle<GpuSemaphore_t> createGpuSemaphore(const Handle<Device_t>& device,
                                                      const GpuSemaphoreOptions& options) = 0;
    // A semaphore must outlast the submissions that wait on it or signal it, even if the CPU no
    // longer needs it.
    virtual void deleteGpuSemaphore(const Handle<GpuSemaphore_t>& handle) = 0;
    virtual ApiGpuSemaphore* getGpuSemaphore(const Handle<GpuSemaphore_t>& handle) = 0;

    virtual Handle<CommandRecorder_t> createCommandRecorder(const Handle<Device_t>& device,
                                                            const CommandRecorderOptions& options) = 0;
    // Pass and timestamp recorders are created from a command recorder's handle, so finish with
    // those before deleting it.
    virtual void deleteCommandRecorder(const Handle<CommandRecorder_t>& handle) = 0;
    virtual ApiCommandRecorder* getCommandRecorder(const Handle<CommandRecorder_t>& handle) = 0;

    // The attachments are fixed here, when the pass is set up; drawing to other targets takes
    // another pass recorder.
    virtual Handle<RenderPassCommandRecorder_t>
    createRenderPassCommandRecorder(const Handle<Device_t>& device,
                                    const Handle<CommandRecorder_t>& commandRecorder,
                                    const RenderPassCommandRecorderOptions& options) = 0;
    virtual void deleteRenderPassCommandRecorder(const Handle<RenderPassCommandRecorder_t>& handle) = 0;
    virtual ApiRenderPassCommandRecorder*
    getRenderPassCommandRecorder(const Handle<RenderPassCommandRecorder_t>& handle) = 0;

    // Needs no pass options, because a compute pass has no attachments.
    virtual Handle<ComputePassCommandRecorder_t>
    createComputePassCommandRecorder(const Handle<Device_t>& device,
                                     const Handle<CommandRecorder_t>& commandRecorder) = 0;
    virtual void deleteComputePassCommandRecorder(const Handle<ComputePassCommandRecorder_t>& handle) = 0;
    virtual ApiComputePassCommandRecorder*
    getComputePassCommandRecorder(const Handle<ComputePassCommandRecorder_t>& handle) = 0;

    // `queryCount` is chosen up front, so it has to cover all the timestamps the recorder will be
    // asked for.
    virtual Handle<TimestampQueryRecorder_t>
    createTimestampQueryRecorder(const Handle<Device_t>& device,
                                 const Handle<CommandRecorder_t>& commandRecorder, uint32_t queryCount) = 0;
    virtual void deleteTimestampQueryRecorder(const Handle<TimestampQueryRecorder_t>& handle) = 0;
    virtual ApiTimestampQueryRecorder*
    getTimestampQueryRecorder(const Handle<TimestampQueryRecorder_t>& handle) = 0;

    // Takes a queue because Vulkan allocates command buffers from a pool tied to one queue family,
    // and they may be submitted only to queues of that family.
    virtual Handle<CommandBuffer_t> createCommandBuffer(const Handle<Device_t>& device,
                                                        const Handle<Queue_t>& queue,
                                                        CommandBufferLevel level) = 0;
    // Not allowed in Vulkan while the buffer is still pending on a queue.
    virtual void deleteCommandBuffer(const Handle<CommandBuffer_t>& handle) = 0;
    virtual ApiCommandBuffer* getCommandBuffer(const Handle<CommandBuffer_t>& handle) = 0;

    // A bind group refers to other resources, which have to stay alive for as long as commands use
    // the group.
    virtual Handle<BindGroup_t> createBindGroup(const Handle<Device_t>& device,
                                                const BindGroupOptions& options) = 0;
    virtual void deleteBindGroup(const Handle<BindGroup_t>& handle) = 0;
    virtual ApiBindGroup* getBindGroup(const Handle<BindGroup_t>& handle) = 0;

    // Shared by two sides: pipeline layouts list it and bind groups are made to fit it, so the two
    // have to agree.
    virtual Handle<BindGroupLayout_t> createBindGroupLayout(const Handle<Device_t>& device,
                                                            const BindGroupLayoutOptions& options) = 0;
    virtual void deleteBindGroupLayout(const Handle<BindGroupLayout_t>& handle) = 0;
    virtual ApiBindGroupLayout* getBindGroupLayout(const Handle<BindGroupLayout_t>& handle) = 0;

    virtual Handle<Sampler_t> createSampler(const Handle<Device_t>& device,
                                            const SamplerOptions& options) = 0;
    // Bind groups that use the sampler must no longer be in use by the GPU.
    virtual void deleteSampler(const Handle<Sampler_t>& handle) = 0;
    virtual ApiSampler* getSampler(const Handle<Sampler_t>& handle) = 0;

    virtual Handle<Fence_t> createFence(const Handle<Device_t>& device, const FenceOptions& options) = 0;
    // Delete a fence after the submission that signals it has completed, not merely after submit
    // has returned.
    virtual void deleteFence(const Handle<Fence_t>& handle) = 0;
    virtual ApiFence* getFence(const Handle<Fence_t>& handle) = 0;
};

} // namespace TarnGpu
