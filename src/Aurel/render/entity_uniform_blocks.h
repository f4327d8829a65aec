#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glm/mat4x4.hpp>
#include <memory>
#include <utility>
#include <vector>

namespace Aurel::Render {

// Every drawn entity's world matrix lives in a slot of a shared uniform block,
// bound with a dynamic offset, so that thousands of entities need a handful of
// buffers and bind groups instead of one each.
inline constexpr uint32_t kEntityBlockSize = 16000;
// One glm::mat4.
inline constexpr uint32_t kEntitySlotDataSize = 64;
// Dirty slots with at most this many clean slots between them go up in one
// copy: a copy per moved entity costs more than a few unchanged matrices,
// but one copy from the first to the last dirty slot of a block uploads a
// whole block for two entities at its ends.
inline constexpr uint32_t kEntityDirtyGapSlots = 2;

// The smallest multiple of the device's minimum uniform-buffer offset alignment
// that holds one matrix: dynamic offsets must be multiples of the alignment.
uint32_t entitySlotStride(uint64_t minUniformBufferOffsetAlignment) noexcept;

// The bookkeeping of the entity blocks: which slots are taken, and a CPU copy
// of each block's contents to upload. What backs a block on the GPU is the
// caller's `Payload` (a buffer, a handle, nothing in tests): it is created by
// the caller for blocks that have none yet and handed back when a block goes.
//
// Blocks are owned through pointers so that a slot keeps naming its block
// when an emptied block before it is released.
template <typename Payload>
class EntityUniformBlocks {
public:
    // 16000 / 64: the most slots a block can have.
    static constexpr std::size_t kMaxSlotsPerBlock = kEntityBlockSize / kEntitySlotDataSize;

    struct Block {
        std::bitset<kMaxSlotsPerBlock> used;
        Payload payload{};
        // What is uploaded into the block's buffer: slot i at i × stride.
        std::vector<std::byte> bytes;
        // Its place in the list.
        std::size_t position = 0;
        // The slots written since the bytes last reached the buffer.
        std::bitset<kMaxSlotsPerBlock> dirty;

        bool isDirty() const noexcept { return dirty.any(); }
        void markDirty(uint32_t first, uint32_t last) noexcept {
            for (uint32_t index = first; index <= last && index < kMaxSlotsPerBlock; ++index)
                dirty.set(index);
        }
        void markClean() noexcept { dirty.reset(); }
    };

    // Null block: no slot.
    struct Slot {
        Block* block = nullptr;
        uint32_t index = 0;

        explicit operator bool() const noexcept { return block != nullptr; }
        friend bool operator==(const Slot&, const Slot&) = default;
    };

    explicit EntityUniformBlocks(uint64_t minUniformBufferOffsetAlignment)
        : m_stride(entitySlotStride(minUniformBufferOffsetAlignment))
        // Vulkan caps the alignment at 256 bytes; should a larger stride ever
        // come, a block still gets one slot rather than none.
        , m_slotsPerBlock(std::max<uint32_t>(1, kEntityBlockSize / m_stride))
        , m_blockSize(std::max(kEntityBlockSize, m_stride)) {}

    uint32_t stride() const noexcept { return m_stride; }
    uint32_t slotsPerBlock() const noexcept { return m_slotsPerBlock; }
    // The size of each block's buffer.
    uint32_t blockSize() const noexcept { return m_blockSize; }
    // The dynamic offset of a slot in its block.
    uint32_t offset(const Slot& slot) const noexcept { return slot.index * m_stride; }

    // The first free slot of the first block that has one; a new block (with
    // a default payload) when every block is full.
    Slot allocate() {
        // Blocks before m_firstOpen are full: filling a large scene does not
        // look at every full block again for each entity.
        for (; m_firstOpen < m_blocks.size(); ++m_firstOpen) {
            if (m_blocks[m_firstOpen]->used.count() < m_slotsPerBlock)
                return take(*m_blocks[m_firstOpen]);
        }
        auto block = std::make_unique<Block>();
        block->bytes.resize(m_blockSize);
        block->position = m_blocks.size();
        m_blocks.push_back(std::move(block));
        return take(*m_blocks.back());
    }

    // Gives the slot back; a null slot is ignored.
    void free(const Slot& slot) noexcept {
        if (slot) {
            slot.block->used.reset(slot.index);
            m_firstOpen = std::min(m_firstOpen, slot.block->position);
        }
    }

    // Writes the matrix of a slot; the slot becomes part of its block's dirty
    // range only when the bytes change.
    void write(const Slot& slot, const glm::mat4& matrix) noexcept {
        if (!slot)
            return;
        std::byte* at = slot.block->bytes.data() + offset(slot);
        if (std::memcmp(at, &matrix, sizeof(matrix)) == 0)
            return;
        std::memcpy(at, &matrix, sizeof(matrix));
        slot.block->markDirty(slot.index, slot.index);
    }

    // Calls `visit(offset, size)` for each byte range of the block to upload,
    // in order: runs of dirty slots, joined where at most
    // kEntityDirtyGapSlots clean slots lie between them.
    template <typename Visit>
    void forEachDirtyRange(const Block& block, Visit&& visit) const {
        for (uint32_t index = 0; index < m_slotsPerBlock; ++index) {
            if (!block.dirty.test(index))
                continue;
            uint32_t last = index;
            for (uint32_t next = index + 1; next < m_slotsPerBlock && next <= last + kEntityDirtyGapSlots + 1;
                 ++next)
                if (block.dirty.test(next))
                    last = next;
            const uint64_t first = uint64_t(index) * m_stride;
            const uint64_t end = std::min<uint64_t>(uint64_t(last + 1) * m_stride, block.bytes.size());
            visit(first, end - first);
            index = last;
        }
    }

    // Releases blocks without a used slot, as long as more than one block is
    // left; `release` receives each released block's payload.
    template <typename Release>
    void releaseEmptyBlocks(Release&& release) {
        bool released = false;
        for (std::size_t i = 0; i < m_blocks.size() && m_blocks.size() > 1;) {
            if (m_blocks[i]->used.none()) {
                release(std::move(m_blocks[i]->payload));
                m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i));
                released = true;
            } else {
                ++i;
            }
        }
        if (released) {
            for (std::size_t i = 0; i < m_blocks.size(); ++i)
                m_blocks[i]->position = i;
            m_firstOpen = 0;
        }
    }

    // Releases every block (taken slots included).
    template <typename Release>
    void clear(Release&& release) {
        for (auto& block : m_blocks)
            release(std::move(block->payload));
        m_blocks.clear();
        m_firstOpen = 0;
    }

    std::size_t blockCount() const noexcept { return m_blocks.size(); }
    Block& block(std::size_t index) noexcept { return *m_blocks[index]; }
    const Block& block(std::size_t index) const noexcept { return *m_blocks[index]; }
    // The position of `block` in the list (blockCount() when it is not there).
    std::size_t indexOf(const Block* block) const noexcept {
        const bool listed =
            block && block->position < m_blocks.size() && m_blocks[block->position].get() == block;
        return listed ? block->position : m_blocks.size();
    }

private:
    Slot take(Block& block) noexcept {
        uint32_t index = 0;
        while (block.used.test(index))
            ++index;
        block.used.set(index);
        return {&block, index};
    }

    uint32_t m_stride;
    uint32_t m_slotsPerBlock;
    uint32_t m_blockSize;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::size_t m_firstOpen = 0;
};

} // namespace Aurel::Render
