/*
 * Records transfer commands, clears, barriers and secondary buffers into one Vulkan command
 * buffer. Each command first asks recordingTarget for the buffer, then resolves its resource
 * handles through the manager, converts the API structs and calls Vulkan. If a handle does not
 * resolve, the command is left out without an error. The finished flag and the open pass govern
 * the order: begin comes first, passes do not overlap, and finish hands the buffer over once and
 * blocks later commands.
 */
#include "TarnGpu/vulkan/vulkan_command_recorder.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

namespace {

// Fills the Vulkan struct by position, so the order must stay aspect, mip level, first layer,
// layer count.
VkImageSubresourceLayers layers(const TextureSubresourceLayers& l) {
    return {l.aspectMask.toInt(), l.mipLevel, l.baseArrayLayer, l.layerCount};
}

// Also positional, with each base before its count: mips 2 to 4 of a single-layer image are
// {aspect, 2, 3, 0, 1}.
VkImageSubresourceRange range(const TextureSubresourceRange& r) {
    return {r.aspectMask.toInt(), r.baseMipLevel, r.levelCount, r.baseArrayLayer, r.layerCount};
}

VkOffset3D offset(const Offset3D& o) {
    return {o.x, o.y, o.z};
}

VkExtent3D extent(const Extent3D& e) {
    return {e.width, e.height, e.depth};
}

// Shared by both copy directions, since Vulkan describes buffer-to-image and image-to-buffer
// regions with the same struct. Row length and height are in texels, not bytes, and 0 means
// tightly packed: a 100 texel wide image stored in rows of 128 needs a row length of 128.
std::vector<VkBufferImageCopy> bufferImageRegions(const std::vector<BufferTextureCopyRegion>& regions) {
    std::vector<VkBufferImageCopy> result;
    for (const auto& r : regions)
        result.push_back({r.bufferOffset, r.bufferRowLength, r.bufferTextureHeight,
                          layers(r.textureSubResource), offset(r.textureOffset), extent(r.textureExtent)});
    return result;
}

} // namespace

// Looked up by handle on each call, so callers have to check for null.
VulkanDevice* VulkanCommandRecorder::vulkanDevice() const {
    return resourceManager->getDevice(device);
}

// Gives a null handle when the command buffer's own handle no longer resolves.
VkCommandBuffer VulkanCommandRecorder::vkCommandBuffer() const {
    const VulkanCommandBuffer* buffer = resourceManager->getCommandBuffer(commandBuffer);
    return buffer ? buffer->commandBuffer : VK_NULL_HANDLE;
}

// Gate for the commands below: a null result tells the caller to record nothing. The operation
// name is used only for the log message, and a buffer that does not resolve yields null without a
// message.
VkCommandBuffer VulkanCommandRecorder::recordingTarget(const char* operation) const {
    // After finish() the buffer may already be submitted; a command recorded
    // into it then would make it invalid on the GPU.
    if (finished) {
        Logger::logger()->error("{} called on a command recorder that has finished", operation);
        return VK_NULL_HANDLE;
    }
    return vkCommandBuffer();
}

// Logs the reason itself, so a caller only has to stop on false. A pass that is still open must be
// ended first, as Vulkan does not allow one render pass inside another.
bool VulkanCommandRecorder::canBeginPass() const {
    if (finished) {
        Logger::logger()->error("Cannot begin a pass on a command recorder that has finished");
        return false;
    }
    if (openPass != OpenPass::None) {
        Logger::logger()->error("Cannot begin a pass while another pass is open");
        return false;
    }
    return true;
}

GpuResult VulkanCommandRecorder::begin() {
    VulkanCommandBuffer* buffer = resourceManager->getCommandBuffer(commandBuffer);
    // A command buffer that cannot be found is reported as DeviceLost, the same kind of result a
    // failing Vulkan call gives.
    return buffer ? buffer->begin() : GpuResult::DeviceLost;
}

// Copies with scaling and filtering. Each side of a region is given by two corners, not by an
// origin and a size: a source of (0,0,0) to (256,256,1) and a target of (0,0,0) to (128,128,1)
// halves the picture, and swapping a coordinate between the corners mirrors it.
void VulkanCommandRecorder::blitTexture(const TextureBlitOptions& options) {
    const VkCommandBuffer target = recordingTarget("blitTexture");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanTexture* src = resourceManager->getTexture(options.srcTexture);
    const VulkanTexture* dst = resourceManager->getTexture(options.dstTexture);
    if (!src || !dst)
        return;
    std::vector<VkImageBlit> regions;
    for (const auto& r : options.regions)
        regions.push_back({layers(r.srcSubresource),
                           {offset(r.srcOffsets[0]), offset(r.srcOffsets[1])},
                           layers(r.dstSubresource),
                           {offset(r.dstOffsets[0]), offset(r.dstOffsets[1])}});
    // The layouts are those the images will be in when the command runs. Nothing is transitioned
    // here, so a barrier must have done so before.
    vkCmdBlitImage(target, src->image, static_cast<VkImageLayout>(options.srcLayout), dst->image,
                   static_cast<VkImageLayout>(options.dstLayout), uint32_t(regions.size()), regions.data(),
                   static_cast<VkFilter>(options.scalingFilter));
}

// Repeats one 32-bit value over the range, which is why Vulkan wants the offset to be a multiple
// of 4, and the size too unless it is VK_WHOLE_SIZE.
void VulkanCommandRecorder::clearBuffer(const BufferClear& clear) {
    const VkCommandBuffer target = recordingTarget("clearBuffer");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanBuffer* buffer = resourceManager->getBuffer(clear.dstBuffer);
    if (!buffer)
        return;
    vkCmdFillBuffer(target, buffer->buffer, clear.dstOffset, clear.byteSize, clear.clearValue);
}

// Clears whole subresource ranges outside a render pass; the texture must already be in the given
// layout.
void VulkanCommandRecorder::clearColorTexture(const ClearColorTexture& clear) {
    const VkCommandBuffer target = recordingTarget("clearColorTexture");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanTexture* texture = resourceManager->getTexture(clear.texture);
    if (!texture)
        return;
    VkClearColorValue value{};
    for (int i = 0; i < 4; ++i)
        value.float32[i] = clear.clearValue.float32[i];
    std::vector<VkImageSubresourceRange> ranges;
    for (const auto& r : clear.ranges)
        ranges.push_back(range(r));
    vkCmdClearColorImage(target, texture->image, static_cast<VkImageLayout>(clear.layout), &value,
                         uint32_t(ranges.size()), ranges.data());
}

// Depth and stencil values travel together, and the aspect mask of each range decides which of the
// two is written.
void VulkanCommandRecorder::clearDepthStencilTexture(const ClearDepthStencilTexture& clear) {
    const VkCommandBuffer target = recordingTarget("clearDepthStencilTexture");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanTexture* texture = resourceManager->getTexture(clear.texture);
    if (!texture)
        return;
    const VkClearDepthStencilValue value{clear.depthClearValue, clear.stencilClearValue};
    std::vector<VkImageSubresourceRange> ranges;
    for (const auto& r : clear.ranges)
        ranges.push_back(range(r));
    vkCmdClearDepthStencilImage(target, texture->image, static_cast<VkImageLayout>(clear.layout), &value,
                                uint32_t(ranges.size()), ranges.data());
}

// Records a single region. Source and target may be the same buffer, but Vulkan then forbids the
// two ranges to overlap: copying 64 bytes from offset 0 to offset 32 is not valid, to offset 64 it
// is.
void VulkanCommandRecorder::copyBuffer(const BufferCopy& copy) {
    const VkCommandBuffer target = recordingTarget("copyBuffer");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanBuffer* src = resourceManager->getBuffer(copy.src);
    const VulkanBuffer* dst = resourceManager->getBuffer(copy.dst);
    if (!src || !dst)
        return;
    const VkBufferCopy region{copy.srcOffset, copy.dstOffset, copy.byteSize};
    vkCmdCopyBuffer(target, src->buffer, dst->buffer, 1, &region);
}

void VulkanCommandRecorder::copyBufferToTexture(const BufferToTextureCopy& copy) {
    const VkCommandBuffer target = recordingTarget("copyBufferToTexture");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanBuffer* src = resourceManager->getBuffer(copy.srcBuffer);
    const VulkanTexture* dst = resourceManager->getTexture(copy.dstTexture);
    if (!src || !dst)
        return;
    // Kept in a local because Vulkan reads the array through the pointer during the call below.
    const auto regions = bufferImageRegions(copy.regions);
    vkCmdCopyBufferToImage(target, src->buffer, dst->image, static_cast<VkImageLayout>(copy.dstTextureLayout),
                           uint32_t(regions.size()), regions.data());
}

// The reverse of copyBufferToTexture, with the same region rules. The data can be read on the CPU
// only after the GPU has run the command, not when this returns.
void VulkanCommandRecorder::copyTextureToBuffer(const TextureToBufferCopy& copy) {
    const VkCommandBuffer target = recordingTarget("copyTextureToBuffer");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanTexture* src = resourceManager->getTexture(copy.srcTexture);
    const VulkanBuffer* dst = resourceManager->getBuffer(copy.dstBuffer);
    if (!src || !dst)
        return;
    const auto regions = bufferImageRegions(copy.regions);
    vkCmdCopyImageToBuffer(target, src->image, static_cast<VkImageLayout>(copy.srcTextureLayout), dst->buffer,
                           uint32_t(regions.size()), regions.data());
}

// Copies texels without scaling or conversion, so one extent serves both sides, whereas
// blitTexture gives corners for each.
void VulkanCommandRecorder::copyTextureToTexture(const TextureToTextureCopy& copy) {
    const VkCommandBuffer target = recordingTarget("copyTextureToTexture");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanTexture* src = resourceManager->getTexture(copy.srcTexture);
    const VulkanTexture* dst = resourceManager->getTexture(copy.dstTexture);
    if (!src || !dst)
        return;
    std::vector<VkImageCopy> regions;
    for (const auto& r : copy.regions)
        regions.push_back({layers(r.srcSubresource), offset(r.srcOffset), layers(r.dstSubresource),
                           offset(r.dstOffset), extent(r.extent)});
    vkCmdCopyImage(target, src->image, static_cast<VkImageLayout>(copy.srcLayout), dst->image,
                   static_cast<VkImageLayout>(copy.dstLayout), uint32_t(regions.size()), regions.data());
}

// Vulkan copies the data into the command buffer while recording, so the caller may release it as
// soon as this returns. That suits small updates only: Vulkan allows at most 65536 bytes, with
// offset and size in multiples of 4.
void VulkanCommandRecorder::updateBuffer(const BufferUpdate& update) {
    const VkCommandBuffer target = recordingTarget("updateBuffer");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanBuffer* buffer = resourceManager->getBuffer(update.dstBuffer);
    if (!buffer || !update.data)
        return;
    vkCmdUpdateBuffer(target, buffer->buffer, update.dstOffset, update.byteSize, update.data);
}

// Records global barriers that are not tied to a resource. It uses the synchronization2 entry
// point when the device has one and otherwise the older call, which takes its stages in a
// different way.
void VulkanCommandRecorder::memoryBarrier(const MemoryBarrierOptions& options) {
    const VkCommandBuffer target = recordingTarget("memoryBarrier");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanDevice* device = vulkanDevice();
    if (!device)
        return;
    if (device->vkCmdPipelineBarrier2) {
        // Barriers are recorded every frame; the list is kept per thread so
        // that recording them allocates nothing once it has grown.
        thread_local std::vector<VkMemoryBarrier2> barriers;
        // Drops the barriers of the last call on this thread but keeps the capacity; without it
        // they would be recorded again.
        barriers.clear();
        for (const auto& b : options.memoryBarriers) {
            VkMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
            // The API flags are passed as they are, so they must use the 64-bit synchronization2
            // bit values; the older path has to convert them.
            barrier.srcStageMask = b.srcStages.toInt();
            barrier.srcAccessMask = b.srcMask.toInt();
            barrier.dstStageMask = b.dstStages.toInt();
            barrier.dstAccessMask = b.dstMask.toInt();
            barriers.push_back(barrier);
        }
        VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        dependency.memoryBarrierCount = uint32_t(barriers.size());
        dependency.pMemoryBarriers = barriers.data();
        device->vkCmdPipelineBarrier2(target, &dependency);
        return;
    }
    // The older call has one pair of stage masks for all its barriers, so they are merged.
    // Transfer to fragment plus compute to vertex becomes transfer and compute to fragment and
    // vertex, which waits for more than the separate pairs would.
    VkPipelineStageFlags srcStages = 0;
    VkPipelineStageFlags dstStages = 0;
    thread_local std::vector<VkMemoryBarrier> barriers;
    barriers.clear();
    for (const auto& b : options.memoryBarriers) {
        srcStages |= pipelineStageFlagsToVkPipelineStageFlagBits(b.srcStages);
        dstStages |= pipelineStageFlagsToVkPipelineStageFlagBits(b.dstStages);
        VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        barrier.srcAccessMask = accessFlagsToVkAccessFlagBits(b.srcMask);
        barrier.dstAccessMask = accessFlagsToVkAccessFlagBits(b.dstMask);
        barriers.push_back(barrier);
    }
    vkCmdPipelineBarrier(target, srcStages, dstStages, 0, uint32_t(barriers.size()), barriers.data(), 0,
                         nullptr, 0, nullptr);
}

// Orders access to one byte range of a buffer and can pass it between queue families. Equal family
// indices mean no ownership transfer; for differing ones Vulkan needs a matching barrier on both
// the releasing and the acquiring queue.
void VulkanCommandRecorder::bufferMemoryBarrier(const BufferMemoryBarrierOptions& options) {
    const VkCommandBuffer target = recordingTarget("bufferMemoryBarrier");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanDevice* device = vulkanDevice();
    const VulkanBuffer* buffer = resourceManager->getBuffer(options.buffer);
    if (!device || !buffer)
        return;
    if (device->vkCmdPipelineBarrier2) {
        VkBufferMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
        // Here the stages are part of the barrier itself; on the older path they are arguments of
        // the call.
        barrier.srcStageMask = options.srcStages.toInt();
        barrier.srcAccessMask = options.srcMask.toInt();
        barrier.dstStageMask = options.dstStages.toInt();
        barrier.dstAccessMask = options.dstMask.toInt();
        barrier.srcQueueFamilyIndex = options.srcQueueTypeIndex;
        barrier.dstQueueFamilyIndex = options.dstQueueTypeIndex;
        barrier.buffer = buffer->buffer;
        barrier.offset = options.offset;
        barrier.size = options.size;
        VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        dependency.bufferMemoryBarrierCount = 1;
        dependency.pBufferMemoryBarriers = &barrier;
        device->vkCmdPipelineBarrier2(target, &dependency);
        return;
    }
    VkBufferMemoryBarrier barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
    barrier.srcAccessMask = accessFlagsToVkAccessFlagBits(options.srcMask);
    barrier.dstAccessMask = accessFlagsToVkAccessFlagBits(options.dstMask);
    barrier.srcQueueFamilyIndex = options.srcQueueTypeIndex;
    barrier.dstQueueFamilyIndex = options.dstQueueTypeIndex;
    barrier.buffer = buffer->buffer;
    barrier.offset = options.offset;
    barrier.size = options.size;
    // With a single barrier there is nothing to merge, so the stage masks cover just what the
    // caller asked for, in converted form.
    vkCmdPipelineBarrier(target, pipelineStageFlagsToVkPipelineStageFlagBits(options.srcStages),
                         pipelineStageFlagsToVkPipelineStageFlagBits(options.dstStages), 0, 0, nullptr, 1,
                         &barrier, 0, nullptr);
}

// Orders access to a range of a texture and changes its layout on the way. The old layout must be
// the one the texture is really in, or undefined, in which case Vulkan may discard the contents.
// This class keeps no record of layouts, so the caller has to know both.
void VulkanCommandRecorder::textureMemoryBarrier(const TextureMemoryBarrierOptions& options) {
    const VkCommandBuffer target = recordingTarget("textureMemoryBarrier");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanDevice* device = vulkanDevice();
    const VulkanTexture* texture = resourceManager->getTexture(options.texture);
    if (!device || !texture)
        return;
    if (device->vkCmdPipelineBarrier2) {
        VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
        barrier.srcStageMask = options.srcStages.toInt();
        barrier.srcAccessMask = options.srcMask.toInt();
        barrier.dstStageMask = options.dstStages.toInt();
        barrier.dstAccessMask = options.dstMask.toInt();
        barrier.oldLayout = static_cast<VkImageLayout>(options.oldLayout);
        barrier.newLayout = static_cast<VkImageLayout>(options.newLayout);
        barrier.srcQueueFamilyIndex = options.srcQueueTypeIndex;
        barrier.dstQueueFamilyIndex = options.dstQueueTypeIndex;
        barrier.image = texture->image;
        // Only this range changes layout; other mips and layers keep theirs and may need a barrier
        // of their own.
        barrier.subresourceRange = range(options.range);
        VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        dependency.imageMemoryBarrierCount = 1;
        dependency.pImageMemoryBarriers = &barrier;
        device->vkCmdPipelineBarrier2(target, &dependency);
        return;
    }
    // Same barrier for devices without the newer entry point, with access flags converted to the
    // older bits.
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcAccessMask = accessFlagsToVkAccessFlagBits(options.srcMask);
    barrier.dstAccessMask = accessFlagsToVkAccessFlagBits(options.dstMask);
    barrier.oldLayout = static_cast<VkImageLayout>(options.oldLayout);
    barrier.newLayout = static_cast<VkImageLayout>(options.newLayout);
    barrier.srcQueueFamilyIndex = options.srcQueueTypeIndex;
    barrier.dstQueueFamilyIndex = options.dstQueueTypeIndex;
    barrier.image = texture->image;
    barrier.subresourceRange = range(options.range);
    vkCmdPipelineBarrier(target, pipelineStageFlagsToVkPipelineStageFlagBits(options.srcStages),
                         pipelineStageFlagsToVkPipelineStageFlagBits(options.dstStages), 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
}

// Runs an already recorded secondary buffer from this one. Vulkan requires the secondary to have
// ended its recording and this buffer to be a primary. The secondary must also stay alive until
// the GPU has finished with the primary, since it is referenced and not copied.
void VulkanCommandRecorder::executeSecondaryCommandBuffer(const Handle<CommandBuffer_t>& secondary) {
    const VkCommandBuffer target = recordingTarget("executeSecondaryCommandBuffer");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanCommandBuffer* buffer = resourceManager->getCommandBuffer(secondary);
    if (!buffer)
        return;
    vkCmdExecuteCommands(target, 1, &buffer->commandBuffer);
}

// Reduces a multisampled texture to a single-sampled one. As with a plain copy, a region has one
// extent for both sides, so no scaling is possible.
void VulkanCommandRecorder::resolveTexture(const TextureResolveOptions& options) {
    const VkCommandBuffer target = recordingTarget("resolveTexture");
    if (target == VK_NULL_HANDLE)
        return;
    const VulkanTexture* src = resourceManager->getTexture(options.srcTexture);
    const VulkanTexture* dst = resourceManager->getTexture(options.dstTexture);
    if (!src || !dst)
        return;
    std::vector<VkImageResolve> regions;
    for (const auto& r : options.regions)
        regions.push_back({layers(r.srcSubresource), offset(r.srcOffset), layers(r.dstSubresource),
                           offset(r.dstOffset), extent(r.extent)});
    vkCmdResolveImage(target, src->image, static_cast<VkImageLayout>(options.srcLayout), dst->image,
                      static_cast<VkImageLayout>(options.dstLayout), uint32_t(regions.size()),
                      regions.data());
}

// Ends the recording and gives the command buffer's handle to the caller. An empty handle means
// that nothing may be submitted, whether because of a second finish, an open pass or a failure in
// Vulkan.
Handle<CommandBuffer_t> VulkanCommandRecorder::finish() {
    // A second finish would hand out a second owner of the same buffer.
    if (finished) {
        Logger::logger()->error("A command recorder was finished twice");
        return {};
    }
    // Checked before the buffer is ended, so the recorder stays usable: the caller can end the
    // pass and call finish again.
    if (openPass != OpenPass::None) {
        Logger::logger()->error("Cannot finish a command recorder while a pass is open");
        return {};
    }
    VulkanCommandBuffer* buffer = resourceManager->getCommandBuffer(commandBuffer);
    // A buffer that did not end is not executable: nothing to submit, and the
    // recorder keeps (and frees) it.
    if (!buffer || buffer->finish() != GpuResult::Success)
        return {};
    // Set only once the buffer has really ended. From here on recordingTarget refuses commands and
    // canBeginPass refuses passes.
    finished = true;
    recordingBuffer = VK_NULL_HANDLE;
    return commandBuffer;
}

} // namespace TarnGpu
