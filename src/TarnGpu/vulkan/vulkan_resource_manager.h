/*
 * Puts one front on a set of registries, one per kind of object, and forwards creation, lookup and
 * deletion to the registry of that kind. The registries hold a reference back to the manager,
 * through which they can look up objects of other kinds. For children of a device, deleteChild
 * compares the device's submitted and completed serials and either destroys the object or moves it
 * into the device's deletion queue. The submission bookkeeping later releases it through destroy,
 * which finds the right registry by the object's type. Device teardown walks the same list of
 * kinds in a fixed order.
 */
#pragma once

#include "TarnGpu/pool.h"
#include "TarnGpu/resource_manager.h"
#include "TarnGpu/vulkan/vulkan_adapter_registry.h"
#include "TarnGpu/vulkan/vulkan_bind_group_layout_registry.h"
#include "TarnGpu/vulkan/vulkan_bind_group_registry.h"
#include "TarnGpu/vulkan/vulkan_buffer_registry.h"
#include "TarnGpu/vulkan/vulkan_command_buffer_registry.h"
#include "TarnGpu/vulkan/vulkan_command_recorder_registry.h"
#include "TarnGpu/vulkan/vulkan_compute_pass_command_recorder_registry.h"
#include "TarnGpu/vulkan/vulkan_compute_pipeline_registry.h"
#include "TarnGpu/vulkan/vulkan_device_registry.h"
#include "TarnGpu/vulkan/vulkan_fence_registry.h"
#include "TarnGpu/vulkan/vulkan_framebuffer_registry.h"
#include "TarnGpu/vulkan/vulkan_gpu_semaphore_registry.h"
#include "TarnGpu/vulkan/vulkan_graphics_pipeline_registry.h"
#include "TarnGpu/vulkan/vulkan_instance_registry.h"
#include "TarnGpu/vulkan/vulkan_pipeline_layout_registry.h"
#include "TarnGpu/vulkan/vulkan_queue_registry.h"
#include "TarnGpu/vulkan/vulkan_render_pass_command_recorder_registry.h"
#include "TarnGpu/vulkan/vulkan_render_pass_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"
#include "TarnGpu/vulkan/vulkan_sampler_registry.h"
#include "TarnGpu/vulkan/vulkan_shader_module_registry.h"
#include "TarnGpu/vulkan/vulkan_surface_registry.h"
#include "TarnGpu/vulkan/vulkan_swapchain_registry.h"
#include "TarnGpu/vulkan/vulkan_texture_registry.h"
#include "TarnGpu/vulkan/vulkan_texture_view_registry.h"
#include "TarnGpu/vulkan/vulkan_timestamp_query_recorder_registry.h"

#include <string_view>
#include <type_traits>

namespace TarnGpu {

// Handles are the lasting way to refer to an object. The pointers returned by the getters give no
// ownership, and one must not be used after its object was deleted.
class VulkanResourceManager final : public ResourceManager {
public:
    VulkanResourceManager();
    ~VulkanResourceManager() override;

    Handle<Instance_t> createInstance(const InstanceOptions& options) override {
        return m_instances.create(options);
    }
    void deleteInstance(const Handle<Instance_t>& handle) override { m_instances.deleteObject(handle); }
    // Lookups can give null, for example for a handle whose slot was freed, so a result has to be
    // tested before use. The same goes for the other getters.
    VulkanInstance* getInstance(const Handle<Instance_t>& handle) override { return m_instances.get(handle); }

    // A physical device belongs to its instance and has no Vulkan destroy call, so an adapter is
    // removed from the registry and not deleted.
    void removeAdapter(const Handle<Adapter_t>& handle) override { m_adapters.deleteObject(handle); }
    VulkanAdapter* getAdapter(const Handle<Adapter_t>& handle) override { return m_adapters.get(handle); }

    // usedQueueRequests is passed on as a mutable reference, so the device registry can write the
    // caller's vector.
    Handle<Device_t> createDevice(const Handle<Adapter_t>& adapter, const DeviceOptions& options,
                                  std::vector<QueueRequest>& usedQueueRequests) override {
        return m_devices.create(adapter, options, usedQueueRequests);
    }
    // The children of a device have to go while its VkDevice still exists, because their destroy
    // calls need it; releaseChildrenOf is the step that does this.
    void deleteDevice(const Handle<Device_t>& handle) override { m_devices.deleteObject(handle); }
    VulkanDevice* getDevice(const Handle<Device_t>& handle) override { return m_devices.get(handle); }

    // Vulkan queues are fetched from a device and go with it, so there is nothing to destroy here.
    // The submission bookkeeping skips a queue whose handle no longer resolves.
    void removeQueue(const Handle<Queue_t>& handle) override { m_queues.deleteObject(handle); }
    VulkanQueue* getQueue(const Handle<Queue_t>& handle) override { return m_queues.get(handle); }

    void deleteSurface(const Handle<Surface_t>& handle) override { m_surfaces.deleteObject(handle); }
    VulkanSurface* getSurface(const Handle<Surface_t>& handle) override { return m_surfaces.get(handle); }

    Handle<Swapchain_t> createSwapchain(const Handle<Device_t>& device,
                                        const SwapchainOptions& options) override {
        return m_swapchains.create(device, options);
    }
    void deleteSwapchain(const Handle<Swapchain_t>& handle) override { m_swapchains.deleteObject(handle); }
    VulkanSwapchain* getSwapchain(const Handle<Swapchain_t>& handle) override {
        return m_swapchains.get(handle);
    }

    Handle<Texture_t> createTexture(const Handle<Device_t>& device, const TextureOptions& options) override {
        return m_textures.create(device, options);
    }
    void deleteTexture(const Handle<Texture_t>& handle) override { m_textures.deleteObject(handle); }
    VulkanTexture* getTexture(const Handle<Texture_t>& handle) override { return m_textures.get(handle); }

    Handle<TextureView_t> createTextureView(const Handle<Device_t>& device, const Handle<Texture_t>& texture,
                                            const TextureViewOptions& options) override {
        return m_textureViews.create(device, texture, options);
    }
    void deleteTextureView(const Handle<TextureView_t>& handle) override {
        m_textureViews.deleteObject(handle);
    }
    VulkanTextureView* getTextureView(const Handle<TextureView_t>& handle) override {
        return m_textureViews.get(handle);
    }

    Handle<Buffer_t> createBuffer(const Handle<Device_t>& device, const BufferOptions& options,
                                  const void* initialData) override {
        return m_buffers.create(device, options, initialData);
    }
    void deleteBuffer(const Handle<Buffer_t>& handle) override { m_buffers.deleteObject(handle); }
    VulkanBuffer* getBuffer(const Handle<Buffer_t>& handle) override { return m_buffers.get(handle); }

    // Vulkan takes SPIR-V as 32-bit words, hence the element type, though it counts the size of
    // the code in bytes.
    Handle<ShaderModule_t> createShaderModule(const Handle<Device_t>& device,
                                              const std::vector<uint32_t>& code) override {
        return m_shaderModules.create(device, code);
    }
    void deleteShaderModule(const Handle<ShaderModule_t>& handle) override {
        m_shaderModules.deleteObject(handle);
    }
    VulkanShaderModule* getShaderModule(const Handle<ShaderModule_t>& handle) override {
        return m_shaderModules.get(handle);
    }

    Handle<PipelineLayout_t> createPipelineLayout(const Handle<Device_t>& device,
                                                  const PipelineLayoutOptions& options) override {
        return m_pipelineLayouts.create(device, options);
    }
    void deletePipelineLayout(const Handle<PipelineLayout_t>& handle) override {
        m_pipelineLayouts.deleteObject(handle);
    }
    VulkanPipelineLayout* getPipelineLayout(const Handle<PipelineLayout_t>& handle) override {
        return m_pipelineLayouts.get(handle);
    }

    Handle<GraphicsPipeline_t> createGraphicsPipeline(const Handle<Device_t>& device,
                                                      const GraphicsPipelineOptions& options) override {
        return m_graphicsPipelines.create(device, options);
    }
    void deleteGraphicsPipeline(const Handle<GraphicsPipeline_t>& handle) override {
        m_graphicsPipelines.deleteObject(handle);
    }
    VulkanGraphicsPipeline* getGraphicsPipeline(const Handle<GraphicsPipeline_t>& handle) override {
        return m_graphicsPipelines.get(handle);
    }

    Handle<ComputePipeline_t> createComputePipeline(const Handle<Device_t>& device,
                                                    const ComputePipelineOptions& options) override {
        return m_computePipelines.create(device, options);
    }
    void deleteComputePipeline(const Handle<ComputePipeline_t>& handle) override {
        m_computePipelines.deleteObject(handle);
    }
    VulkanComputePipeline* getComputePipeline(const Handle<ComputePipeline_t>& handle) override {
        return m_computePipelines.get(handle);
    }

    Handle<GpuSemaphore_t> createGpuSemaphore(const Handle<Device_t>& device,
                                              const GpuSemaphoreOptions& options) override {
        return m_semaphores.create(device, options);
    }
    void deleteGpuSemaphore(const Handle<GpuSemaphore_t>& handle) override {
        m_semaphores.deleteObject(handle);
    }
    VulkanGpuSemaphore* getGpuSemaphore(const Handle<GpuSemaphore_t>& handle) override {
        return m_semaphores.get(handle);
    }

    Handle<CommandRecorder_t> createCommandRecorder(const Handle<Device_t>& device,
                                                    const CommandRecorderOptions& options) override {
        return m_commandRecorders.create(device, options);
    }
    void deleteCommandRecorder(const Handle<CommandRecorder_t>& handle) override {
        m_commandRecorders.deleteObject(handle);
    }
    VulkanCommandRecorder* getCommandRecorder(const Handle<CommandRecorder_t>& handle) override {
        return m_commandRecorders.get(handle);
    }

    Handle<RenderPassCommandRecorder_t>
    createRenderPassCommandRecorder(const Handle<Device_t>& device,
                                    const Handle<CommandRecorder_t>& commandRecorder,
                                    const RenderPassCommandRecorderOptions& options) override {
        return m_renderPassRecorders.create(device, commandRecorder, options);
    }
    void deleteRenderPassCommandRecorder(const Handle<RenderPassCommandRecorder_t>& handle) override {
        m_renderPassRecorders.deleteObject(handle);
    }
    VulkanRenderPassCommandRecorder*
    getRenderPassCommandRecorder(const Handle<RenderPassCommandRecorder_t>& handle) override {
        return m_renderPassRecorders.get(handle);
    }

    Handle<ComputePassCommandRecorder_t>
    createComputePassCommandRecorder(const Handle<Device_t>& device,
                                     const Handle<CommandRecorder_t>& commandRecorder) override {
        return m_computePassRecorders.create(device, commandRecorder);
    }
    void deleteComputePassCommandRecorder(const Handle<ComputePassCommandRecorder_t>& handle) override {
        m_computePassRecorders.deleteObject(handle);
    }
    VulkanComputePassCommandRecorder*
    getComputePassCommandRecorder(const Handle<ComputePassCommandRecorder_t>& handle) override {
        return m_computePassRecorders.get(handle);
    }

    Handle<TimestampQueryRecorder_t>
    createTimestampQueryRecorder(const Handle<Device_t>& device,
                                 const Handle<CommandRecorder_t>& commandRecorder,
                                 uint32_t queryCount) override {
        return m_timestampRecorders.create(device, commandRecorder, queryCount);
    }
    void deleteTimestampQueryRecorder(const Handle<TimestampQueryRecorder_t>& handle) override {
        m_timestampRecorders.deleteObject(handle);
    }
    VulkanTimestampQueryRecorder*
    getTimestampQueryRecorder(const Handle<TimestampQueryRecorder_t>& handle) override {
        return m_timestampRecorders.get(handle);
    }

    // The queue is needed up front: Vulkan allocates command buffers from a pool tied to one queue
    // family, and they can be submitted only to queues of that family.
    Handle<CommandBuffer_t> createCommandBuffer(const Handle<Device_t>& device, const Handle<Queue_t>& queue,
                                                CommandBufferLevel level) override {
        return m_commandBuffers.create(device, queue, level);
    }
    void deleteCommandBuffer(const Handle<CommandBuffer_t>& handle) override {
        m_commandBuffers.deleteObject(handle);
    }
    VulkanCommandBuffer* getCommandBuffer(const Handle<CommandBuffer_t>& handle) override {
        return m_commandBuffers.get(handle);
    }

    Handle<BindGroup_t> createBindGroup(const Handle<Device_t>& device,
                                        const BindGroupOptions& options) override {
        return m_bindGroups.create(device, options);
    }
    void deleteBindGroup(const Handle<BindGroup_t>& handle) override { m_bindGroups.deleteObject(handle); }
    VulkanBindGroup* getBindGroup(const Handle<BindGroup_t>& handle) override {
        return m_bindGroups.get(handle);
    }

    Handle<BindGroupLayout_t> createBindGroupLayout(const Handle<Device_t>& device,
                                                    const BindGroupLayoutOptions& options) override {
        return m_bindGroupLayouts.create(device, options);
    }
    void deleteBindGroupLayout(const Handle<BindGroupLayout_t>& handle) override {
        m_bindGroupLayouts.deleteObject(handle);
    }
    VulkanBindGroupLayout* getBindGroupLayout(const Handle<BindGroupLayout_t>& handle) override {
        return m_bindGroupLayouts.get(handle);
    }

    Handle<Sampler_t> createSampler(const Handle<Device_t>& device, const SamplerOptions& options) override {
        return m_samplers.create(device, options);
    }
    void deleteSampler(const Handle<Sampler_t>& handle) override { m_samplers.deleteObject(handle); }
    VulkanSampler* getSampler(const Handle<Sampler_t>& handle) override { return m_samplers.get(handle); }

    Handle<Fence_t> createFence(const Handle<Device_t>& device, const FenceOptions& options) override {
        return m_fences.create(device, options);
    }
    // A queue's list of submissions in flight may still name the fence afterwards. That is
    // allowed, since beginSubmission looks fences up by handle and drops an entry whose fence is
    // gone.
    void deleteFence(const Handle<Fence_t>& handle) override { m_fences.deleteObject(handle); }
    VulkanFence* getFence(const Handle<Fence_t>& handle) override { return m_fences.get(handle); }

    // How many objects of each kind are alive, for leak checks: every pool,
    // the device's render-pass and framebuffer caches included.
    struct LiveObjectCounts {
        // The order of these fields is part of the contract: liveObjectCounts fills them by
        // position.
        uint32_t instances = 0;
        uint32_t adapters = 0;
        uint32_t devices = 0;
        uint32_t queues = 0;
        uint32_t surfaces = 0;
        uint32_t swapchains = 0;
        // Includes the images of live swapchains, which are kept in the texture registry.
        uint32_t textures = 0;
        uint32_t textureViews = 0;
        uint32_t buffers = 0;
        uint32_t shaderModules = 0;
        uint32_t pipelineLayouts = 0;
        uint32_t graphicsPipelines = 0;
        uint32_t computePipelines = 0;
        uint32_t gpuSemaphores = 0;
        uint32_t commandRecorders = 0;
        uint32_t renderPassRecorders = 0;
        uint32_t computePassRecorders = 0;
        uint32_t timestampRecorders = 0;
        uint32_t commandBuffers = 0;
        uint32_t bindGroups = 0;
        uint32_t bindGroupLayouts = 0;
        uint32_t samplers = 0;
        uint32_t fences = 0;
        uint32_t renderPasses = 0;
        // Still counted by madeOnDevices, unlike the render passes that framebuffers are made for.
        uint32_t framebuffers = 0;
        // Compares kind by kind, so a lost texture cannot be hidden by a buffer deleted in the
        // meantime, as it could be when comparing totals.
        friend bool operator==(const LiveObjectCounts&, const LiveObjectCounts&) = default;
        // Objects of every kind together.
        uint64_t total() const noexcept {
            // The cast on the first operand makes the whole sum run in 64 bits, so it cannot wrap
            // even if single counts are near the 32-bit limit.
            return uint64_t(instances) + adapters + devices + queues + surfaces + swapchains + textures +
                   textureViews + buffers + shaderModules + pipelineLayouts + graphicsPipelines +
                   computePipelines + gpuSemaphores + commandRecorders + renderPassRecorders +
                   computePassRecorders + timestampRecorders + commandBuffers + bindGroups +
                   bindGroupLayouts + samplers + fences + renderPasses + framebuffers;
        }
        // Without what lives as long as its device or instance (the instance,
        // adapters, device, queues, surfaces and the cached render passes):
        // what a program makes and gives up while it runs.
        LiveObjectCounts madeOnDevices() const noexcept {
            // Works on a copy; the original snapshot keeps its counts.
            LiveObjectCounts counts = *this;
            // With one instance, adapter, device, queue and render pass, two textures and one
            // framebuffer, total() is 8 on the full counts and 3 on the result of this method.
            counts.instances = counts.adapters = counts.devices = counts.queues = counts.surfaces = 0;
            counts.renderPasses = 0;
            return counts;
        }
    };
    LiveObjectCounts liveObjectCounts() const noexcept {
        // A positional list: a new kind needs its entry at the same place here as in the struct.
        // All values have the same type, so two swapped entries would compile and only give wrong
        // counts.
        return {m_instances.size(),
                m_adapters.size(),
                m_devices.size(),
                m_queues.size(),
                m_surfaces.size(),
                m_swapchains.size(),
                m_textures.size(),
                m_textureViews.size(),
                m_buffers.size(),
                m_shaderModules.size(),
                m_pipelineLayouts.size(),
                m_graphicsPipelines.size(),
                m_computePipelines.size(),
                m_semaphores.size(),
                m_commandRecorders.size(),
                m_renderPassRecorders.size(),
                m_computePassRecorders.size(),
                m_timestampRecorders.size(),
                m_commandBuffers.size(),
                m_bindGroups.size(),
                m_bindGroupLayouts.size(),
                m_samplers.size(),
                m_fences.size(),
                m_renderPasses.size(),
                m_framebuffers.size()};
    }

    // Not part of the neutral interface.
    Handle<Instance_t> adoptInstance(VkInstance instance, std::vector<std::string> enabledExtensions) {
        // Registers a VkInstance that already exists. The extension list comes by value and is
        // moved on, so passing a temporary costs no copy of the strings.
        return m_instances.adopt(instance, std::move(enabledExtensions));
    }
    // An instance's teardown looks for the devices and surfaces made on it.
    VulkanDeviceRegistry& devices() noexcept { return m_devices; }
    VulkanSurfaceRegistry& surfaces() noexcept { return m_surfaces; }
    Handle<Adapter_t> createAdapter(const Handle<Instance_t>& instance, VkPhysicalDevice physicalDevice) {
        return m_adapters.create(instance, physicalDevice);
    }
    // Surfaces are tied to the raw VkInstance, while adapters above are tied to an instance
    // handle, so a search for what belongs to an instance has to compare different things for the
    // two.
    Handle<Surface_t> createSurface(VkInstance instance, const SurfaceOptions& options) {
        return m_surfaces.create(instance, options);
    }
    Handle<Surface_t> adoptSurface(VkSurfaceKHR surface, VkInstance instance) {
        return m_surfaces.adopt(surface, instance);
    }
    // Wraps a VkQueue already fetched from the device. The bookkeeping finds queues through the
    // device's queueDescriptions, so the handle has to be entered there for its submissions to be
    // counted.
    Handle<Queue_t> createQueue(const Handle<Device_t>& device, VkQueue queue) {
        return m_queues.create(device, queue);
    }
    // A swapchain's images live among the textures and go with the swapchain.
    VulkanTextureRegistry& textures() noexcept { return m_textures; }
    // Stores a texture that the caller has filled in, without going through create. The argument
    // is moved from and must not be used afterwards.
    Handle<Texture_t> insertTexture(VulkanTexture&& texture) {
        return m_textures.emplace(std::move(texture));
    }

    // Every call makes a new pass, even for a description seen before, so reuse is up to a cache
    // in front of it. The handle is empty when the device does not resolve or Vulkan reports an
    // error.
    Handle<RenderPass_t> createRenderPass(const Handle<Device_t>& device,
                                          const RenderPassDescription& description) {
        return m_renderPasses.create(device, description);
    }
    VulkanRenderPass* getRenderPass(const Handle<RenderPass_t>& handle) { return m_renderPasses.get(handle); }
    // Destroys the pass at once, past the deletion queue, so no submitted command buffer may still
    // be using it.
    void deleteRenderPass(const Handle<RenderPass_t>& handle) { m_renderPasses.deleteObject(handle); }
    // The image views must come in the order in which the render pass lists its attachments: each
    // colour followed by its resolve, then depth-stencil and its resolve.
    Handle<Framebuffer_t> createFramebuffer(const Handle<Device_t>& device,
                                            const Handle<RenderPass_t>& renderPass,
                                            const std::vector<VkImageView>& attachments, uint32_t width,
                                            uint32_t height, uint32_t layers) {
        return m_framebuffers.create(device, renderPass, attachments, width, height, layers);
    }
    VulkanFramebuffer* getFramebuffer(const Handle<Framebuffer_t>& handle) {
        return m_framebuffers.get(handle);
    }
    void deleteFramebuffer(const Handle<Framebuffer_t>& handle) { m_framebuffers.deleteObject(handle); }

    // Submission bookkeeping of the deletion queue. A submit on `queue` takes
    // the next serial of its device; a fence that signalled, an idle queue or
    // an idle device tell which serials the GPU has passed, and whatever was
    // given up before them is released.
    uint64_t beginSubmission(VulkanQueue& queue, VulkanFence* signalFence);
    // To be called once the fence has been seen signalled. It also completes every earlier
    // submission on the same queue, including those made without a fence.
    void fenceSignalled(VulkanFence& fence);
    // The caller must have waited for the queue, with nothing submitted since: everything
    // submitted so far is marked complete without asking Vulkan.
    void queueIdle(VulkanQueue& queue);
    // The same for all queues of the device, with a single release at the end.
    void deviceIdle(VulkanDevice& device);
    // The newest serial up to which every submission of `device` is complete.
    uint64_t computeCompletedSerial(const VulkanDevice& device);
    // Has to follow any change to a queue's completedSerial; until then the device's own serial is
    // out of date and finished deletions stay queued.
    void releaseCompleted(VulkanDevice& device);

    // Deletes a child of a device: at once when the GPU has passed every
    // submission so far, else through the device's deletion queue. The handle
    // stops resolving either way.
    template <typename Registry, typename H>
    void deleteChild(Registry& registry, const Handle<H>& handle);
    // A device's teardown, once the device is idle: carries out its queued
    // deletions, then releases what is still alive on it, kind by kind in the
    // order below, with a warning per kind that had any.
    void releaseChildrenOf(const Handle<Device_t>& handle, VulkanDevice& device);

private:
    // Every kind made on a device, in the order a device's teardown releases
    // them: users before what they use. Recorders and command buffers first,
    // then pipelines, bind groups, layouts, views, textures (a swapchain takes
    // its own images along), samplers, buffers and the synchronisation
    // objects. Calls `f(registry, name)` for each.
    template <typename F>
    void forEachDeviceChildKind(F&& f) {
        // A new kind made on a device needs a line here. Both destroy and releaseChildrenOf depend
        // on this list: an object of a kind left out could be queued for deletion, but its release
        // would silently do nothing. The name is used only in the teardown warning.
        f(m_renderPassRecorders, "render pass recorder(s)");
        f(m_computePassRecorders, "compute pass recorder(s)");
        f(m_timestampRecorders, "timestamp query recorder(s)");
        // Comes after the three recorders above, which are created from a command recorder.
        f(m_commandRecorders, "command recorder(s)");
        f(m_commandBuffers, "command buffer(s)");
        // Has to stay ahead of the textures. Vulkan destroys a swapchain's images together with
        // the swapchain, so they must have left m_textures before that registry is walked.
        f(m_swapchains, "swapchain(s)");
        f(m_graphicsPipelines, "graphics pipeline(s)");
        f(m_computePipelines, "compute pipeline(s)");
        f(m_shaderModules, "shader module(s)");
        f(m_bindGroups, "bind group(s)");
        // Pipeline layouts are built from bind group layouts and used by pipelines, so they go
        // between the two.
        f(m_pipelineLayouts, "pipeline layout(s)");
        f(m_bindGroupLayouts, "bind group layout(s)");
        // One kind is released in full before the next begins, so no view outlives the image it
        // looks at.
        f(m_textureViews, "texture view(s)");
        f(m_textures, "texture(s)");
        f(m_samplers, "sampler(s)");
        f(m_buffers, "buffer(s)");
        f(m_fences, "fence(s)");
        f(m_semaphores, "semaphore(s)");
    }
    // The one way an object of a device's kind is released, through its
    // registry; the deletion queue holds objects of every kind.
    template <typename T>
    void destroy(VulkanDevice& device, T& object) {
        // Visits all 18 kinds, but only the registry whose Object type is exactly T acts. A queued
        // VulkanTexture reaches m_textures, and for the other 17 the body is empty.
        forEachDeviceChildKind([&](auto& registry, std::string_view) {
            // This must be if constexpr: the lambda is compiled for each registry, and a plain if
            // would also compile destroy calls with an object of the wrong type.
            if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(registry)>::Object, T>)
                registry.destroy(device, object);
        });
    }

    // Destroys every live object of `registry` made on `device` and frees its
    // slot, so that every handle to it resolves to nothing. Returns how many
    // there were.
    template <typename Registry>
    size_t releaseChildren(Registry& registry, const Handle<Device_t>& handle, VulkanDevice& device);

    // Members are built in this order and destroyed in reverse. Each registry receives the manager
    // while the members after it do not exist yet, so a registry's constructor must not call back
    // into it.
    VulkanInstanceRegistry m_instances{*this};
    VulkanAdapterRegistry m_adapters{*this};
    VulkanDeviceRegistry m_devices{*this};
    VulkanQueueRegistry m_queues{*this};
    VulkanSurfaceRegistry m_surfaces{*this};
    VulkanSwapchainRegistry m_swapchains{*this};
    VulkanTextureRegistry m_textures{*this};
    VulkanTextureViewRegistry m_textureViews{*this};
    VulkanBufferRegistry m_buffers{*this};
    VulkanShaderModuleRegistry m_shaderModules{*this};
    VulkanPipelineLayoutRegistry m_pipelineLayouts{*this};
    VulkanGraphicsPipelineRegistry m_graphicsPipelines{*this};
    VulkanComputePipelineRegistry m_computePipelines{*this};
    VulkanGpuSemaphoreRegistry m_semaphores{*this};
    VulkanCommandRecorderRegistry m_commandRecorders{*this};
    VulkanRenderPassCommandRecorderRegistry m_renderPassRecorders{*this};
    VulkanComputePassCommandRecorderRegistry m_computePassRecorders{*this};
    VulkanTimestampQueryRecorderRegistry m_timestampRecorders{*this};
    VulkanCommandBufferRegistry m_commandBuffers{*this};
    VulkanBindGroupRegistry m_bindGroups{*this};
    VulkanBindGroupLayoutRegistry m_bindGroupLayouts{*this};
    VulkanSamplerRegistry m_samplers{*this};
    VulkanFenceRegistry m_fences{*this};
    // Render passes and framebuffers are not in forEachDeviceChildKind, so releaseChildrenOf
    // neither releases them nor warns about them.
    VulkanRenderPassRegistry m_renderPasses{*this};
    VulkanFramebufferRegistry m_framebuffers{*this};
};

template <typename Registry, typename H>
void VulkanResourceManager::deleteChild(Registry& registry, const Handle<H>& handle) {
    // An empty handle or one already deleted ends here, so deleting twice does no harm.
    auto* object = registry.get(handle);
    if (!object)
        return;
    // A live child always has a live device: the device's teardown frees the
    // slots of everything made on it.
    if (VulkanDevice* device = m_devices.get(object->device)) {
        // With 7 submissions made and 5 complete, the object is queued under serial 7 and released
        // once completedSerial reaches 7. With all 7 complete it is destroyed right away. Which
        // submissions really used the object is not tracked, so the newest one is assumed.
        if (device->completedSerial >= device->submissionSerial)
            registry.destroy(*device, *object);
        else
            device->pendingDeletions.push(device->submissionSerial, std::move(*object));
    }
    // Comes last because object points into the slot freed here. After a move only the emptied
    // shell is left in it; the Vulkan handles live on in the deletion queue.
    registry.remove(handle);
}

template <typename Registry>
size_t VulkanResourceManager::releaseChildren(Registry& registry, const Handle<Device_t>& handle,
                                              VulkanDevice& device) {
    size_t count = 0;
    // The loop removes entries as it goes, so it relies on liveHandles giving a list that remove
    // does not disturb.
    for (const auto& child : registry.liveHandles()) {
        // No null test is needed as long as destroying one object does not remove another of the
        // same kind.
        auto* object = registry.get(child);
        // A registry holds the objects of all devices together, and those of other devices must
        // survive this teardown.
        if (object->device != handle)
            continue;
        // Destroys without looking at serials, which is allowed only because the device is idle at
        // this point.
        registry.destroy(device, *object);
        registry.remove(child);
        ++count;
    }
    // Objects from the deletion queue are not in this count: their slots were freed when they were
    // queued, so the warning names only what was never deleted.
    return count;
}

} // namespace TarnGpu
