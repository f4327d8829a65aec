/*
 * Makes image views over stored textures and takes them down together with the framebuffers built
 * on them. create fills gaps in the options from the texture: its format, and an aspect chosen
 * from its usage. Each stored view carries its own handle, which destroy uses to find the entries
 * in the device's framebuffer map that list the view.
 */
#include "TarnGpu/vulkan/vulkan_texture_view_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>

namespace TarnGpu {

namespace {

// Depth wins when the usage has both depth and colour flags. The stencil aspect is not included,
// so a view that needs it must name its aspects in the options, as must one whose texture has none
// of the three flags, for which this gives 0.
VkImageAspectFlags defaultAspect(TextureUsageFlags usage) {
    if (usage.testFlag(TextureUsageFlagBits::DepthStencilAttachmentBit))
        return VK_IMAGE_ASPECT_DEPTH_BIT;
    if (usage.testFlag(TextureUsageFlagBits::ColorAttachmentBit) ||
        usage.testFlag(TextureUsageFlagBits::SampledBit))
        return VK_IMAGE_ASPECT_COLOR_BIT;
    return 0;
}

} // namespace

Handle<TextureView_t> VulkanTextureViewRegistry::create(const Handle<Device_t>& deviceHandle,
                                                        const Handle<Texture_t>& textureHandle,
                                                        const TextureViewOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    VulkanTexture* texture = m_manager.getTexture(textureHandle);
    if (!device || !texture) {
        Logger::logger()->error("Error when creating image view: {}", int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = texture->image;
    info.viewType = static_cast<VkImageViewType>(options.viewType);
    info.format =
        static_cast<VkFormat>(options.format == Format::UNDEFINED ? texture->format : options.format);
    info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                       VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};
    info.subresourceRange.aspectMask = options.range.aspectMask.toInt();
    if (info.subresourceRange.aspectMask == 0)
        info.subresourceRange.aspectMask = defaultAspect(texture->usage);
    info.subresourceRange.baseMipLevel = options.range.baseMipLevel;
    info.subresourceRange.levelCount = options.range.levelCount;
    info.subresourceRange.baseArrayLayer = options.range.baseArrayLayer;
    info.subresourceRange.layerCount = options.range.layerCount;

    VkImageView view = VK_NULL_HANDLE;
    const VkResult result = vkCreateImageView(device->device, &info, nullptr, &view);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating image view: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_IMAGE_VIEW, uint64_t(view), options.label);
    VulkanTextureView textureView;
    textureView.imageView = view;
    textureView.texture = textureHandle;
    textureView.device = deviceHandle;
    // The record holds a real count, not the marker. With 6 layers in the texture and a base layer
    // of 2 it stores 4; the min turns a base of 8 into 6, so the result is 0 and the subtraction
    // cannot go below zero.
    textureView.layerCount =
        options.range.layerCount == remainingArrayLayers
            ? texture->arrayLayers - std::min(options.range.baseArrayLayer, texture->arrayLayers)
            : options.range.layerCount;
    // The handle exists only once the view is stored, so self is set on the stored object
    // afterwards. Without it destroy would match no framebuffer for this view.
    const Handle<TextureView_t> handle = emplace(std::move(textureView));
    get(handle)->self = handle;
    return handle;
}

void VulkanTextureViewRegistry::deleteObject(const Handle<TextureView_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

void VulkanTextureViewRegistry::destroy(VulkanDevice& device, VulkanTextureView& view) {
    // A framebuffer over this view can never be asked for again (the handle
    // does not come back), and it would keep the image view in use.
    std::erase_if(device.framebuffers, [this, &view](const auto& entry) {
        const auto& attachments = entry.first.attachments;
        if (std::find(attachments.begin(), attachments.end(), view.self) == attachments.end())
            return false;
        // The framebuffer is given to the manager first, because erasing the entry drops the
        // handle to it.
        m_manager.deleteFramebuffer(entry.second);
        return true;
    });
    // The view goes last, after the framebuffers over it have been handed over for deletion.
    vkDestroyImageView(device.device, view.imageView, nullptr);
}

} // namespace TarnGpu
