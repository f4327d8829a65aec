#include "TarnGpu/vulkan/block_suballocator.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>

namespace TarnGpu {

uint64_t alignUp(uint64_t value, uint64_t alignment) {
    // Vulkan only reports powers of two; anything else is a caller's mistake
    // that rounding would hide.
    assert((alignment == 0 || std::has_single_bit(alignment)) && "alignment must be a power of two");
    if (alignment <= 1)
        return value;
    const uint64_t remainder = value & (alignment - 1);
    if (remainder == 0)
        return value;
    const uint64_t step = alignment - remainder;
    if (value > std::numeric_limits<uint64_t>::max() - step)
        return std::numeric_limits<uint64_t>::max();
    return value + step;
}

BlockSuballocator::BlockSuballocator(uint64_t size, uint64_t granularity)
    : m_size(size)
    , m_granularity(std::max<uint64_t>(granularity, 1)) {}

std::optional<uint64_t> BlockSuballocator::fitInGap(uint64_t gapStart, uint64_t gapEnd,
                                                    const Ranges::const_iterator& previous,
                                                    const Ranges::const_iterator& next, uint64_t size,
                                                    uint64_t alignment, bool linear) const {
    uint64_t offset = alignUp(gapStart, alignment);
    if (previous != m_ranges.end() && previous->second.linear != linear) {
        const uint64_t previousLast = previous->first + previous->second.size - 1;
        if (onSamePage(previousLast, offset))
            offset = alignUp(offset, m_granularity);
    }
    if (offset >= gapEnd || size > gapEnd - offset)
        return std::nullopt;
    if (next != m_ranges.end() && next->second.linear != linear && onSamePage(offset + size - 1, next->first))
        return std::nullopt;
    return offset;
}

std::optional<uint64_t> BlockSuballocator::allocate(uint64_t size, uint64_t alignment, bool linear) {
    size = std::max<uint64_t>(size, 1);
    if (size > m_size)
        return std::nullopt;

    uint64_t gapStart = 0;
    auto previous = m_ranges.cend();
    std::optional<uint64_t> offset;
    for (auto it = m_ranges.cbegin(); it != m_ranges.cend() && !offset; ++it) {
        if (it->first > gapStart)
            offset = fitInGap(gapStart, it->first, previous, it, size, alignment, linear);
        previous = it;
        gapStart = it->first + it->second.size;
    }
    if (!offset && gapStart < m_size)
        offset = fitInGap(gapStart, m_size, previous, m_ranges.cend(), size, alignment, linear);
    if (!offset)
        return std::nullopt;

    m_ranges.emplace(*offset, Range{size, linear});
    m_usedBytes += size;
    return offset;
}

bool BlockSuballocator::free(uint64_t offset) {
    const auto it = m_ranges.find(offset);
    if (it == m_ranges.end())
        return false;
    m_usedBytes -= it->second.size;
    m_ranges.erase(it);
    return true;
}

} // namespace TarnGpu
