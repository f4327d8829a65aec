#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace TarnGpu {

// Hands out ranges of one device-memory block. Ranges are placed first-fit
// with the requested alignment; a linear resource (buffer, linear image) and
// an optimally tiled image never share a page of `granularity` bytes, which
// is what Vulkan's buffer-image granularity asks of resources bound to the
// same memory.
//
// Beside the ranges the block keeps its free gaps (maximal free intervals),
// also sorted into power-of-two size classes, so that placing a range looks
// only at gaps that may hold it rather than at every range handed out: a
// scene of ten thousand meshes would otherwise make start-up quadratic.
class BlockSuballocator {
public:
    BlockSuballocator(uint64_t size, uint64_t granularity);

    std::optional<uint64_t> allocate(uint64_t size, uint64_t alignment, bool linear);
    // Frees the range that starts at `offset`; returns false when there is none.
    bool free(uint64_t offset);

    uint64_t size() const noexcept { return m_size; }
    uint64_t usedBytes() const noexcept { return m_usedBytes; }
    size_t allocationCount() const noexcept { return m_ranges.size(); }
    bool isEmpty() const noexcept { return m_ranges.empty(); }

private:
    struct Range {
        uint64_t size;
        bool linear;
    };
    using Ranges = std::map<uint64_t, Range>;
    // Start -> end of each maximal free interval; never empty, never adjacent
    // to another gap.
    using Gaps = std::map<uint64_t, uint64_t>;

    std::optional<uint64_t> fitInGap(uint64_t gapStart, uint64_t gapEnd,
                                     const Ranges::const_iterator& previous,
                                     const Ranges::const_iterator& next, uint64_t size, uint64_t alignment,
                                     bool linear) const;
    static size_t sizeClassOf(uint64_t length) noexcept;
    void addGap(uint64_t start, uint64_t end);
    void removeGap(Gaps::iterator gap);
    void takeFromGap(uint64_t gapStart, uint64_t offset, uint64_t size);
    void returnToGaps(uint64_t start, uint64_t end);
    bool onSamePage(uint64_t a, uint64_t b) const noexcept { return a / m_granularity == b / m_granularity; }

    uint64_t m_size;
    uint64_t m_granularity;
    uint64_t m_usedBytes = 0;
    Ranges m_ranges; // by offset
    Gaps m_gaps;
    // Class k holds the gaps whose length has its highest set bit at k.
    std::array<Gaps, 64> m_gapsBySize;
};

uint64_t alignUp(uint64_t value, uint64_t alignment);

} // namespace TarnGpu
