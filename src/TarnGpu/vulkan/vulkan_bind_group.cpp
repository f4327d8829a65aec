/*
 * Writes one resource into a descriptor set. The entry is turned into a single
 * VkWriteDescriptorSet whose image or buffer info is filled according to the resource type, and
 * vkUpdateDescriptorSets applies it at once.
 */
#include "TarnGpu/vulkan/vulkan_bind_group.h"

#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

void VulkanBindGroup::update(const BindGroupEntry& entry) {
    const VulkanDevice* vulkanDevice = resourceManager->getDevice(device);
    if (!vulkanDevice)
        return;
    const BindGroupResource& resource = entry.resource;

    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = descriptorSet;
    write.dstBinding = entry.binding;
    write.dstArrayElement = entry.arrayElement;
    write.descriptorCount = 1;
    // The type is cast, not mapped, so ResourceBindingType values must equal those of
    // VkDescriptorType.
    write.descriptorType = static_cast<VkDescriptorType>(resource.type);

    // Both infos live outside the switch because write keeps a pointer to one of them until the
    // update call at the end.
    VkDescriptorImageInfo imageInfo{};
    VkDescriptorBufferInfo bufferInfo{};
    auto imageView = [this](const Handle<TextureView_t>& handle) {
        const VulkanTextureView* view = resourceManager->getTextureView(handle);
        return view ? view->imageView : VK_NULL_HANDLE;
    };
    auto sampler = [this](const Handle<Sampler_t>& handle) {
        const VulkanSampler* s = resourceManager->getSampler(handle);
        return s ? s->sampler : VK_NULL_HANDLE;
    };

    switch (resource.type) {
    case ResourceBindingType::Sampler:
        imageInfo.sampler = sampler(resource.sampler);
        write.pImageInfo = &imageInfo;
        break;
    case ResourceBindingType::CombinedImageSampler:
        imageInfo.sampler = sampler(resource.sampler);
        imageInfo.imageView = imageView(resource.textureView);
        // The image must be in this layout when a shader reads it; no transition happens here.
        imageInfo.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        write.pImageInfo = &imageInfo;
        break;
    case ResourceBindingType::SampledImage:
        imageInfo.imageView = imageView(resource.textureView);
        imageInfo.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        write.pImageInfo = &imageInfo;
        break;
    case ResourceBindingType::StorageImage:
        imageInfo.imageView = imageView(resource.textureView);
        // Shaders may write storage images, which needs the general layout instead of the
        // read-only one.
        imageInfo.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        write.pImageInfo = &imageInfo;
        break;
    case ResourceBindingType::UniformBuffer:
    case ResourceBindingType::StorageBuffer:
    case ResourceBindingType::DynamicUniformBuffer: {
        const VulkanBuffer* buffer = resourceManager->getBuffer(resource.buffer);
        bufferInfo.buffer = buffer ? buffer->buffer : VK_NULL_HANDLE;
        bufferInfo.offset = resource.offset;
        // For a dynamic uniform buffer this is the size of one window, which the offset given at
        // bind time then moves.
        bufferInfo.range = resource.size;
        write.pBufferInfo = &bufferInfo;
        break;
    }
    // Leaves before the update call, since no info pointer was set for this type.
    default:
        return;
    }
    vkUpdateDescriptorSets(vulkanDevice->device, 1, &write, 0, nullptr);
}

} // namespace TarnGpu
