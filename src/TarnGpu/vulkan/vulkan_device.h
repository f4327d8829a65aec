#pragma once

#include "TarnGpu/api/api_objects.h"
#include "TarnGpu/vulkan/descriptor_pool_allocation.h"
#include "TarnGpu/vulkan/vulkan_bind_group.h"
#include "TarnGpu/vulkan/vulkan_buffer.h"
#include "TarnGpu/vulkan/vulkan_command_buffer.h"
#include "TarnGpu/vulkan/vulkan_deletion_queue.h"
#include "TarnGpu/vulkan/vulkan_fence.h"
#include "TarnGpu/vulkan/vulkan_memory_allocator.h"
#include "TarnGpu/vulkan/vulkan_render_pass_description.h"
#include "TarnGpu/vulkan/vulkan_resources.h"
#include "TarnGpu/vulkan/vulkan_swapchain.h"
#include "TarnGpu/vulkan/vulkan_texture.h"
#include "TarnGpu/vulkan/vulkan_timestamp_query_recorder.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>
#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;

// A cached framebuffer is found by hash but matched on every field, the
// attachment views included, so a hash collision cannot hand out a
// framebuffer over other images.
struct FramebufferKey {
    Handle<RenderPass_t> renderPass;
    std::vector<Handle<TextureView_t>> attachments; // in attachment order
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t layers = 1;
    friend bool operator==(const FramebufferKey&, const FramebufferKey&) = default;
};

struct FramebufferKeyHash {
    size_t operator()(const FramebufferKey& key) const noexcept;
};

// A range of the device's timestamp query pool held by one recorder.
struct TimestampRange {
    uint32_t first = 0;
    uint32_t count = 0;
};

// What the GPU may still use when it is given up, in the order in which a
// batch of them is released: users before what they use.
using PendingDeletions =
    DeletionQueue<VulkanTimestampQueryRecorder, VulkanCommandBuffer, VulkanSwapchain, VulkanGraphicsPipeline,
                  VulkanComputePipeline, VulkanShaderModule, VulkanBindGroup, VulkanPipelineLayout,
                  VulkanBindGroupLayout, VulkanTextureView, VulkanTexture, VulkanSampler, VulkanBuffer,
                  VulkanFence, VulkanGpuSemaphore>;

class VulkanDevice : public ApiDevice {
public:
    static constexpr uint32_t kTimestampQueryCount = 1024;

    VulkanDevice() = default;
    VulkanDevice(VulkanResourceManager* resourceManager, VkDevice device, const Handle<Adapter_t>& adapter);
    VulkanDevice(VulkanDevice&&) = default;
    VulkanDevice& operator=(VulkanDevice&&) = default;

    std::vector<QueueDescription> createQueues(const Handle<Device_t>& deviceHandle,
                                               const std::vector<QueueRequest>& queueRequests) override;
    GpuResult waitUntilIdle() override;

    // Names a Vulkan object when the instance enabled debug utilities.
    void setObjectName(VkObjectType type, uint64_t object, const std::string& label) const;
    // The newest descriptor pool, or a new one when there is none yet. Sets
    // of update-after-bind layouts come from pools made with that flag, kept
    // in a list of their own.
    VkDescriptorPool currentDescriptorPool(bool updateAfterBind = false);
    VkDescriptorPool addDescriptorPool(bool updateAfterBind = false);
    // How many descriptors of a Vulkan descriptor type one pool holds.
    static uint32_t descriptorPoolCapacity(uint32_t descriptorType);
    std::vector<DescriptorPoolSlot>& descriptorPoolList(bool updateAfterBind) {
        return updateAfterBind ? updateAfterBindDescriptorPools : descriptorPools;
    }
    void descriptorSetFreed(VkDescriptorPool pool);
    // The command pool of a queue family, made on first use.
    VkCommandPool commandPool(uint32_t queueFamily);
    // The timestamp query pool, made on first use.
    VkQueryPool timestampQueryPool();
    // First fit over the ranges handed out so far: with one recorder per frame
    // and a few frames in flight the same few ranges are used over and over.
    std::optional<uint32_t> allocateTimestampRange(uint32_t count);
    void releaseTimestampRange(uint32_t first);

    VulkanResourceManager* resourceManager = nullptr;
    VkDevice device = VK_NULL_HANDLE;
    Handle<Adapter_t> adapter;
    std::vector<VkCommandPool> commandPools; // one slot per queue family
    std::unordered_map<RenderPassDescription, Handle<RenderPass_t>, RenderPassDescriptionHash> renderPasses;
    std::unordered_map<FramebufferKey, Handle<Framebuffer_t>, FramebufferKeyHash> framebuffers;
    std::vector<DescriptorPoolSlot> descriptorPools;
    std::vector<DescriptorPoolSlot> updateAfterBindDescriptorPools;
    std::unique_ptr<VulkanMemoryAllocator> allocator;
    std::unique_ptr<VulkanMemoryAllocator> externalAllocator;
    VkQueryPool queryPool = VK_NULL_HANDLE;
    std::vector<TimestampRange> timestampRanges; // sorted by first query
    std::vector<QueueDescription> queueDescriptions;
    // Serial of the newest submission on any queue of the device; 0 before
    // the first.
    uint64_t submissionSerial = 0;
    // Every submission up to this serial is known to be complete; kept up to
    // date by the resource manager whenever that knowledge changes.
    uint64_t completedSerial = 0;
    PendingDeletions pendingDeletions;

    PFN_vkSetDebugUtilsObjectNameEXT vkSetDebugUtilsObjectNameEXT = nullptr;
    PFN_vkCmdPipelineBarrier2KHR vkCmdPipelineBarrier2 = nullptr;
    PFN_vkGetMemoryFdKHR vkGetMemoryFdKHR = nullptr;
    PFN_vkGetSemaphoreFdKHR vkGetSemaphoreFdKHR = nullptr;
    PFN_vkGetFenceFdKHR vkGetFenceFdKHR = nullptr;
};

} // namespace TarnGpu
