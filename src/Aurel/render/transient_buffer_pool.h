#pragma once

#include "TarnGpu/buffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TarnGpu {
class Device;
}

namespace Aurel::Render {

class ResourceDeleter;

// Host-visible staging memory for the uploads of one thread. Buffers are kept
// from frame to frame and handed out again from their start.
//
// A buffer is keyed by the frame slot it was filled in and by its capacity:
// its contents are read by that slot's commands, so it may be written again
// only once the same slot comes round (after the slot's fence was waited on),
// and two buffers of the same slot and capacity can stand in for each other.
class TransientBufferPool {
public:
    // The smallest staging buffer; bigger requests get a buffer of the next
    // power of two, so that capacities repeat and buffers are reused.
    static constexpr uint64_t kMinimumCapacity = 1ull << 20;
    // A buffer nobody wrote to for this many frames is given up: uploads come
    // in bursts (a new scene), and staging memory need not outlive them.
    static constexpr uint64_t kIdleFrames = 8;

    struct Allocation {
        TarnGpu::Handle<TarnGpu::Buffer_t> buffer;
        uint64_t offset = 0;
        std::byte* mapped = nullptr; // at `offset`
    };

    // `device` and `deleter` must outlive the pool.
    TransientBufferPool(TarnGpu::Device& device, ResourceDeleter& deleter);
    ~TransientBufferPool();
    TransientBufferPool(const TransientBufferPool&) = delete;
    TransientBufferPool& operator=(const TransientBufferPool&) = delete;

    // The frame slot whose commands the next allocations are for.
    void setFrameSlot(uint32_t slot) noexcept { m_slot = slot; }
    uint32_t frameSlot() const noexcept { return m_slot; }

    // `size` bytes at an offset aligned to `alignment` (a power of two); an
    // invalid buffer when the memory cannot be had (logged by the GPU layer).
    Allocation allocate(uint64_t size, uint64_t alignment = 16);
    // Makes what was written visible to the device, for memory that is not
    // host-coherent.
    void flush();

    // End of frame: counts the frame, keeps one buffer per key (rewound to
    // its start) and hands every further buffer of a key, and every buffer
    // idle for kIdleFrames, to the deleter.
    void endFrame();
    // Shutdown: hands every buffer to the deleter.
    void releaseAll();

    size_t bufferCount() const noexcept { return m_buffers.size(); }
    uint64_t useCount() const noexcept { return m_useCount; }

private:
    struct Entry {
        uint32_t slot = 0;
        uint64_t capacity = 0;
        uint64_t offset = 0;
        uint64_t lastUse = 0; // the use count when it was last written
        bool written = false;
        TarnGpu::Buffer buffer;
        std::byte* mapped = nullptr;
    };

    void retire(Entry& entry);

    TarnGpu::Device* m_device;
    ResourceDeleter* m_deleter;
    std::vector<Entry> m_buffers;
    std::vector<Entry> m_kept; // scratch of endFrame, keeps its capacity
    uint32_t m_slot = 0;
    uint64_t m_useCount = 0;
};

} // namespace Aurel::Render
