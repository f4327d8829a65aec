/*
 * Hands out upload memory by bumping an offset through mapped buffers, and creates a buffer when
 * none of the current slot has room. Allocations are written through the returned pointer, then
 * flush covers the current slot's written buffers. endFrame rewinds or retires them, and retired
 * buffers pass to the deleter.
 */
#include "Aurel/render/transient_buffer_pool.h"

#include "Aurel/render/resource_deleter.h"
#include "TarnGpu/device.h"

#include <bit>

namespace Aurel::Render {

TransientBufferPool::TransientBufferPool(TarnGpu::Device& device, ResourceDeleter& deleter)
    : m_device(&device)
    , m_deleter(&deleter) {}

TransientBufferPool::~TransientBufferPool() {
    releaseAll();
}

TransientBufferPool::Allocation TransientBufferPool::allocate(uint64_t size, uint64_t alignment) {
    const uint64_t mask = alignment - 1;
    for (Entry& entry : m_buffers) {
        if (entry.slot != m_slot)
            continue;
        // Rounds up to the alignment: offset 100 with alignment 16 gives (100 + 15) & ~15 = 112.
        const uint64_t offset = (entry.offset + mask) & ~mask;
        if (offset + size <= entry.capacity) {
            entry.offset = offset + size;
            entry.written = true;
            entry.lastUse = m_useCount;
            return {entry.buffer.handle(), offset, entry.mapped + offset};
        }
    }
    // A 3 MiB request gets 4 MiB, and a 100-byte one the 1 MiB minimum.
    const uint64_t capacity = std::max(kMinimumCapacity, std::bit_ceil(size));
    Entry entry;
    entry.slot = m_slot;
    entry.capacity = capacity;
    entry.buffer = m_device->createBuffer({
        .label = "transient upload buffer",
        .size = capacity,
        .usage = TarnGpu::BufferUsageFlagBits::TransferSrcBit,
        .memoryUsage = TarnGpu::MemoryUsage::CpuToGpu,
    });
    if (!entry.buffer.isValid())
        return {};
    entry.mapped = static_cast<std::byte*>(entry.buffer.map());
    if (!entry.mapped)
        return {};
    entry.offset = size;
    entry.written = true;
    entry.lastUse = m_useCount;
    m_buffers.push_back(std::move(entry));
    return {m_buffers.back().buffer.handle(), 0, m_buffers.back().mapped};
}

void TransientBufferPool::flush() {
    for (Entry& entry : m_buffers) {
        if (entry.written && entry.slot == m_slot)
            entry.buffer.flush();
    }
}

void TransientBufferPool::endFrame() {
    ++m_useCount;
    // From the last buffer to the first: the first one met for a key stays.
    m_kept.clear();
    // The list comes out reversed, which is harmless since allocate takes any buffer of the slot
    // with room.
    for (size_t i = m_buffers.size(); i-- > 0;) {
        Entry& entry = m_buffers[i];
        bool seen = false;
        for (const Entry& kept : m_kept)
            seen = seen || (kept.slot == entry.slot && kept.capacity == entry.capacity);
        // The count was raised above, so a buffer written this frame differs by 1. One last
        // written at count 10 goes when the count reaches 19, after eight frames without a write.
        if (seen || m_useCount - entry.lastUse > kIdleFrames) {
            retire(entry);
        } else {
            entry.offset = 0;
            entry.written = false;
            m_kept.push_back(std::move(entry));
        }
    }
    m_buffers.clear();
    // Swapping lets both vectors keep their storage for the next frame.
    std::swap(m_buffers, m_kept);
}

void TransientBufferPool::releaseAll() {
    for (Entry& entry : m_buffers)
        retire(entry);
    m_buffers.clear();
}

void TransientBufferPool::retire(Entry& entry) {
    // Unmapping comes first, as the deleter owns the buffer afterwards.
    if (entry.mapped)
        entry.buffer.unmap();
    entry.mapped = nullptr;
    m_deleter->deleteLater(std::move(entry.buffer));
}

} // namespace Aurel::Render
