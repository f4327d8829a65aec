#pragma once

// Backend records of the kinds that only hold a Vulkan object: nothing to do
// with them beyond creation and deletion.

#include "TarnGpu/api/api_objects.h"
#include "TarnGpu/handle.h"

#include <array>
#include <vulkan/vulkan.h>

namespace TarnGpu {

// The descriptor types a bind group layout can hold: Vulkan's types 0 to 10,
// samplers to input attachments.
inline constexpr uint32_t kDescriptorTypeCount = 11;

struct VulkanSurface : public ApiSurface {
    VulkanSurface() = default;
    VulkanSurface(VkSurfaceKHR surface_, VkInstance instance_, bool owned_)
        : surface(surface_)
        , instance(instance_)
        , owned(owned_) {}
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkInstance instance = VK_NULL_HANDLE;
    bool owned = false;
};

struct VulkanTextureView : public ApiTextureView {
    VkImageView imageView = VK_NULL_HANDLE;
    Handle<Texture_t> texture;
    Handle<Device_t> device;
    Handle<TextureView_t> self; // the framebuffers over it are found by it
    uint32_t layerCount = 1;    // layers the view covers, "remaining" resolved
};

struct VulkanSampler : public ApiSampler {
    VkSampler sampler = VK_NULL_HANDLE;
    Handle<Device_t> device;
};

struct VulkanShaderModule : public ApiShaderModule {
    VkShaderModule shaderModule = VK_NULL_HANDLE;
    Handle<Device_t> device;
};

struct VulkanPipelineLayout : public ApiPipelineLayout {
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    Handle<Device_t> device;
};

struct VulkanBindGroupLayout : public ApiBindGroupLayout {
    VkDescriptorSetLayout descriptorSetLayout = VK_NULL_HANDLE;
    Handle<Device_t> device;
    bool updateAfterBind = false; // its sets need an update-after-bind pool
    // Descriptors of each type one set takes, by Vulkan descriptor type; the
    // variable-count binding (if any) is counted by the bind group.
    std::array<uint32_t, kDescriptorTypeCount> descriptorCounts{};
    int32_t variableCountType = -1;
};

struct VulkanGraphicsPipeline : public ApiGraphicsPipeline {
    VkPipeline pipeline = VK_NULL_HANDLE;
    Handle<Device_t> device;
    Handle<PipelineLayout_t> pipelineLayout;
    Handle<RenderPass_t> renderPass; // made for this pipeline alone; null without render targets
};

struct VulkanComputePipeline : public ApiComputePipeline {
    VkPipeline pipeline = VK_NULL_HANDLE;
    Handle<Device_t> device;
    Handle<PipelineLayout_t> pipelineLayout;
};

struct VulkanGpuSemaphore : public ApiGpuSemaphore {
    VkSemaphore semaphore = VK_NULL_HANDLE;
    Handle<Device_t> device;
    int externalHandle = -1;
    int externalSemaphoreHandle() const override { return externalHandle; }
};

struct VulkanRenderPass {
    VkRenderPass renderPass = VK_NULL_HANDLE;
    Handle<Device_t> device;
    uint32_t viewMask = 0; // kept for diagnostics; Vulkan cannot be asked
};

struct VulkanFramebuffer {
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    Handle<Device_t> device;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t layers = 1;
};

} // namespace TarnGpu
