/*
 * Keeps a GPU buffer in step with each scene buffer's settings and data. A first add creates the
 * resource; a repeated add acts as an update, which either refills the existing buffer or releases
 * it and creates another. Buffers are given up through release, which cancels their queued uploads
 * before deferring the deletion. The generator list is refreshed after the resource, because it
 * reads the host-visible flag that create stores.
 */
#include "Aurel/render/storage/buffer_storage.h"

#include "Aurel/scene/buffer.h"
#include "Aurel/render/renderer.h"
#include "TarnFoundation/logging.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

namespace Aurel::Render {

BufferStorage::BufferStorage(Renderer& renderer)
    : ResourceStorage(renderer)
    , m_logger(TarnFoundation::createLogger("renderer", spdlog::level::debug)) {}

BufferStorage::~BufferStorage() {
    releaseAll();
}

void BufferStorage::add(Buffer* buffer) {
    // Indexing inserts an empty slot for an unknown buffer, so a non-null slot means the buffer
    // was added before.
    auto& slot = m_resources[buffer];
    if (slot) {
        update(buffer);
        return;
    }
    slot = std::make_unique<BufferResource>();
    create(*buffer, *slot);
    ++m_generation;
    updateGeneratorList(buffer, slot.get());
}

void BufferStorage::update(Buffer* buffer) {
    BufferResource* resource = find(buffer);
    if (!resource) {
        warnMissing(m_logger, "Buffer", buffer->objectName());
        return;
    }
    // These are the values stored by the last create, so the test compares the scene buffer with
    // what the GPU buffer was made for.
    const bool same = resource->size == buffer->size.get() && resource->usage == buffer->usage.get() &&
                      resource->memoryUsage == buffer->memoryUsage.get() &&
                      resource->externalMemory == buffer->externalMemory.get();
    // A host-visible buffer may be read by a frame in flight: new data goes
    // into a new buffer rather than under the device's feet.
    if (same && resource->buffer.isValid() && !resource->hostVisible) {
        if (!buffer->dataGenerator.get())
            writeData(*buffer, *resource, false);
    } else {
        // The old buffer goes first: release needs its handle to drop pending uploads, and create
        // then overwrites the stored settings and the handle's owner.
        release(*resource);
        create(*buffer, *resource);
    }
    updateGeneratorList(buffer, resource);
}

// The pointer serves only as a key and is never dereferenced here, which is why the warning prints
// an address instead of a name.
void BufferStorage::remove(const Buffer* buffer) {
    const auto it = m_resources.find(buffer);
    if (it == m_resources.end()) {
        warnMissing(m_logger, "Buffer", fmt::format("{}", fmt::ptr(buffer)));
        return;
    }
    release(*it->second);
    m_resources.erase(it);
    std::erase(m_withGenerators, buffer);
}

void BufferStorage::releaseAll() {
    for (auto& [buffer, resource] : m_resources)
        release(*resource);
    m_resources.clear();
    m_withGenerators.clear();
}

void BufferStorage::create(Buffer& buffer, BufferResource& resource) {
    resource.size = buffer.size.get();
    resource.usage = buffer.usage.get();
    resource.memoryUsage = buffer.memoryUsage.get();
    resource.externalMemory = buffer.externalMemory.get();
    resource.hostVisible = buffer.hostVisible.get();
    // An empty buffer keeps its entry without a GPU buffer; a later update finds the buffer
    // invalid and comes back here.
    if (resource.size == 0)
        return;
    // With a size of 256 and two frame slots, a host-visible buffer allocates 512 bytes, its
    // copies starting at 0 and 256. resource.size stays 256, the size of one copy.
    TarnGpu::BufferOptions options{
        .label = buffer.objectName(),
        .size = resource.hostVisible ? resource.size * Renderer::kFrameSlots : resource.size,
        .usage = resource.usage,
        .memoryUsage = resource.memoryUsage,
    };
    if (resource.externalMemory)
        options.externalMemoryHandleType = TarnGpu::ExternalMemoryHandleTypeFlagBits::OpaqueFD;
    resource.buffer = m_renderer->device().createBuffer(options);
    if (!resource.buffer.isValid())
        return;
    // A replacement buffer has its own exported handle, so the scene buffer is given the new one
    // on each creation.
    if (resource.externalMemory)
        buffer.setExternalMemoryHandle(resource.buffer.externalMemoryHandle());
    writeData(buffer, resource, true);
}

void BufferStorage::writeData(const Buffer& buffer, BufferResource& resource, bool freshBuffer) {
    const std::vector<std::byte>& data = buffer.data.get();
    if (data.empty() || !resource.buffer.isValid())
        return;
    // Clamped to one copy: 300 bytes of data for a size of 256 write 256, so slot 0 cannot spill
    // into slot 1. Shorter data leaves the tail unwritten.
    const uint64_t bytes = std::min<uint64_t>(data.size(), resource.size);
    if (resource.hostVisible) {
        // Only a buffer no frame has seen yet is written in place.
        if (!freshBuffer)
            return;
        if (auto* mapped = static_cast<std::byte*>(resource.buffer.map())) {
            // Both copies get the data, so either frame slot can be read first.
            for (uint32_t slot = 0; slot < Renderer::kFrameSlots; ++slot)
                std::memcpy(mapped + resource.frameSlotOffset(slot), data.data(), bytes);
            resource.buffer.flush();
            resource.buffer.unmap();
        }
        return;
    }
    if (!resource.usage.testFlag(TarnGpu::BufferUsageFlagBits::TransferDstBit)) {
        m_logger->warn("Buffer {} cannot be filled: its usage has no transfer destination",
                       buffer.objectName());
        return;
    }
    // The upload owns its own copy of the bytes, as it is recorded later and the scene data may
    // change before then.
    m_renderer->scheduleBufferUpload(resource.buffer.handle(), 0,
                                     std::vector<std::byte>(data.begin(), data.begin() + bytes));
}

void BufferStorage::release(BufferResource& resource) {
    if (!resource.buffer.isValid())
        return;
    m_renderer->dropPendingUploads(resource.buffer.handle());
    m_renderer->resourceDeleter().deleteLater(std::move(resource.buffer));
    ++m_generation;
}

void BufferStorage::updateGeneratorList(Buffer* buffer, const BufferResource* resource) {
    // Whether the GPU buffer is valid plays no part: a host-visible buffer of size zero with a
    // generator is listed too.
    const bool wanted = resource && resource->hostVisible && bool(buffer->dataGenerator.get());
    const bool listed =
        std::find(m_withGenerators.begin(), m_withGenerators.end(), buffer) != m_withGenerators.end();
    if (wanted && !listed)
        m_withGenerators.push_back(buffer);
    else if (!wanted && listed)
        std::erase(m_withGenerators, buffer);
}

} // namespace Aurel::Render
