#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;
class VulkanDevice;

class VulkanCommandRecorder : public ApiCommandRecorder {
public:
    VulkanCommandRecorder() = default;

    GpuResult begin() override;
    void blitTexture(const TextureBlitOptions& options) override;
    void clearBuffer(const BufferClear& clear) override;
    void clearColorTexture(const ClearColorTexture& clear) override;
    void clearDepthStencilTexture(const ClearDepthStencilTexture& clear) override;
    void copyBuffer(const BufferCopy& copy) override;
    void copyBufferToTexture(const BufferToTextureCopy& copy) override;
    void copyTextureToBuffer(const TextureToBufferCopy& copy) override;
    void copyTextureToTexture(const TextureToTextureCopy& copy) override;
    void updateBuffer(const BufferUpdate& update) override;
    void memoryBarrier(const MemoryBarrierOptions& options) override;
    void bufferMemoryBarrier(const BufferMemoryBarrierOptions& options) override;
    void textureMemoryBarrier(const TextureMemoryBarrierOptions& options) override;
    void executeSecondaryCommandBuffer(const Handle<CommandBuffer_t>& secondary) override;
    void resolveTexture(const TextureResolveOptions& options) override;
    Handle<CommandBuffer_t> finish() override;

    VulkanResourceManager* resourceManager = nullptr;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    Handle<CommandBuffer_t> commandBuffer;
    Handle<Device_t> device;
    bool finished = false; // the command buffer then belongs to its submitter
    // At most one pass is open at a time; a render pass also says how many
    // views it draws, which a timestamp inside it has to know.
    enum class OpenPass { None, Render, Compute };
    OpenPass openPass = OpenPass::None;
    // The recorder's own command buffer while it records: it owns the buffer
    // until finish(), and passes record only before that.
    VkCommandBuffer recordingBuffer = VK_NULL_HANDLE;
    uint32_t openViewCount = 1;

    VkCommandBuffer vkCommandBuffer() const;
    // Whether a pass may begin now: not after finish(), not inside another
    // pass. Says why not.
    bool canBeginPass() const;

private:
    VulkanDevice* vulkanDevice() const;
    // The buffer a command records into; null, with one error naming
    // `operation`, once finish() has handed the buffer on.
    VkCommandBuffer recordingTarget(const char* operation) const;
};

} // namespace TarnGpu
