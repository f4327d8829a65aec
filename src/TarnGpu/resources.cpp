// Forwarding of the small front-end classes to their backend objects.

#include "TarnGpu/bind_group.h"
#include "TarnGpu/buffer.h"
#include "TarnGpu/fence.h"
#include "TarnGpu/graphics_api.h"
#include "TarnGpu/swapchain.h"
#include "TarnGpu/texture.h"
#include "TarnGpu/timestamp_query_recorder.h"

namespace TarnGpu {

// The backend object is looked up by handle on each call and no pointer to it is kept in between.
// With no manager, or a null lookup, the entry is dropped with no sign to the caller.
void BindGroup::update(const BindGroupEntry& entry) {
    if (ApiBindGroup* group = resourceManager() ? resourceManager()->getBindGroup(m_handle) : nullptr)
        group->update(entry);
}

// Null can mean that the buffer was not found or that the backend's own map returned null; the
// caller cannot tell which and must check before use.
void* Buffer::map() {
    ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr;
    return buffer ? buffer->map() : nullptr;
}

void Buffer::unmap() {
    if (ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr)
        buffer->unmap();
}

// Returns nothing, so a caller cannot learn that the buffer was missing and no invalidate took
// place; flush and unmap behave alike.
void Buffer::invalidate() {
    if (ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr)
        buffer->invalidate();
}

void Buffer::flush() {
    if (ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr)
        buffer->flush();
}

// Falls back to -1 rather than 0, because 0 can be a real descriptor number on POSIX systems.
int Buffer::externalMemoryHandle() const {
    ApiBuffer* buffer = resourceManager() ? resourceManager()->getBuffer(m_handle) : nullptr;
    return buffer ? buffer->externalMemoryHandle() : -1;
}

// Only the manager is tested here: m_handle goes to createTextureView without a lookup first,
// unlike in the other Texture methods.
TextureView Texture::createView(const TextureViewOptions& options) const {
    if (!resourceManager())
        return {};
    return TextureView(m_api, m_device, resourceManager()->createTextureView(m_device, m_handle, options));
}

void* Texture::map() {
    ApiTexture* texture = resourceManager() ? resourceManager()->getTexture(m_handle) : nullptr;
    return texture ? texture->map() : nullptr;
}

void Texture::unmap() {
    if (ApiTexture* texture = resourceManager() ? resourceManager()->getTexture(m_handle) : nullptr)
        texture->unmap();
}

SubresourceLayout Texture::getSubresourceLayout(TextureAspectFlagBits aspect, uint32_t mipLevel,
                                                uint32_t arrayLayer) const {
    ApiTexture* texture = resourceManager() ? resourceManager()->getTexture(m_handle) : nullptr;
    return texture ? texture->getSubresourceLayout(aspect, mipLevel, arrayLayer) : SubresourceLayout{};
}

int Texture::externalMemoryHandle() const {
    ApiTexture* texture = resourceManager() ? resourceManager()->getTexture(m_handle) : nullptr;
    return texture ? texture->externalMemoryHandle() : -1;
}

// With no backend fence this returns at once, so a return alone does not prove that the GPU has
// finished; status() gives Error in that case.
void Fence::wait() {
    if (ApiFence* fence = resourceManager() ? resourceManager()->getFence(m_handle) : nullptr)
        fence->wait();
}

void Fence::reset() {
    if (ApiFence* fence = resourceManager() ? resourceManager()->getFence(m_handle) : nullptr)
        fence->reset();
}

// A loop that polls for completion has to stop on Error too: a handle that does not resolve would
// keep giving it and the loop would not end.
FenceStatus Fence::status() {
    ApiFence* fence = resourceManager() ? resourceManager()->getFence(m_handle) : nullptr;
    return fence ? fence->status() : FenceStatus::Error;
}

int Fence::externalFenceHandle() const {
    ApiFence* fence = resourceManager() ? resourceManager()->getFence(m_handle) : nullptr;
    return fence ? fence->externalFenceHandle() : -1;
}

std::vector<Texture> Swapchain::getTextures() {
    ApiSwapchain* swapchain = resourceManager() ? resourceManager()->getSwapchain(m_handle) : nullptr;
    if (!swapchain)
        return {};
    std::vector<Texture> textures;
    for (const auto& handle : swapchain->getTextures())
        textures.emplace_back(m_api, m_device, handle);
    return textures;
}

// When the lookup fails imageIndex is left as it was, so read it only after checking the result.
PresentResult Swapchain::getNextImageIndex(uint32_t& imageIndex, const Handle<GpuSemaphore_t>& semaphore) {
    ApiSwapchain* swapchain = resourceManager() ? resourceManager()->getSwapchain(m_handle) : nullptr;
    return swapchain ? swapchain->getNextImageIndex(imageIndex, semaphore) : PresentResult::DeviceLost;
}

void TimestampQueryRecorder::writeTimestamp(PipelineStageFlags stage) {
    if (auto* recorder = resourceManager() ? resourceManager()->getTimestampQueryRecorder(m_handle) : nullptr)
        recorder->writeTimestamp(stage);
}

std::vector<uint64_t> TimestampQueryRecorder::queryResults() {
    auto* recorder = resourceManager() ? resourceManager()->getTimestampQueryRecorder(m_handle) : nullptr;
    return recorder ? recorder->queryResults() : std::vector<uint64_t>{};
}

void TimestampQueryRecorder::reset() {
    if (auto* recorder = resourceManager() ? resourceManager()->getTimestampQueryRecorder(m_handle) : nullptr)
        recorder->reset();
}

// The fallback of 1 is neutral as a multiplier: 500 ticks stay 500, where a period of 10 would
// give 5000.
float TimestampQueryRecorder::timestampPeriod() const {
    auto* recorder = resourceManager() ? resourceManager()->getTimestampQueryRecorder(m_handle) : nullptr;
    return recorder ? recorder->timestampPeriod() : 1.0f;
}

} // namespace TarnGpu
