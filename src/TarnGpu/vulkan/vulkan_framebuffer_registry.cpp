/*
 * Creates and deletes framebuffers for a device and render pass, both looked up by handle. Each
 * entry keeps its device handle and dimensions beside the Vulkan object. Deletion destroys the
 * framebuffer directly, without passing through the manager's deleteChild.
 */
#include "TarnGpu/vulkan/vulkan_framebuffer_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<Framebuffer_t> VulkanFramebufferRegistry::create(const Handle<Device_t>& deviceHandle,
                                                        const Handle<RenderPass_t>& renderPassHandle,
                                                        const std::vector<VkImageView>& attachments,
                                                        uint32_t width, uint32_t height, uint32_t layers) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    VulkanRenderPass* renderPass = m_manager.getRenderPass(renderPassHandle);
    // A stale device or render pass handle gives an empty handle without a log line.
    if (!device || !renderPass)
        return {};
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = renderPass->renderPass;
    // The views must come in the order of the render pass's attachments, since Vulkan matches them
    // by index.
    info.attachmentCount = uint32_t(attachments.size());
    info.pAttachments = attachments.data();
    info.width = width;
    info.height = height;
    info.layers = layers;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    const VkResult result = vkCreateFramebuffer(device->device, &info, nullptr, &framebuffer);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating framebuffer: {}", int(result));
        return {};
    }
    return emplace(VulkanFramebuffer{framebuffer, deviceHandle, width, height, layers});
}

void VulkanFramebufferRegistry::deleteObject(const Handle<Framebuffer_t>& handle) {
    // A handle with no entry is ignored, so a repeated delete does nothing.
    VulkanFramebuffer* framebuffer = get(handle);
    if (!framebuffer)
        return;
    // When the device can no longer be found there is nothing to destroy the framebuffer with, but
    // the slot is still freed below.
    if (const VulkanDevice* device = m_manager.getDevice(framebuffer->device))
        vkDestroyFramebuffer(device->device, framebuffer->framebuffer, nullptr);
    remove(handle);
}

} // namespace TarnGpu
