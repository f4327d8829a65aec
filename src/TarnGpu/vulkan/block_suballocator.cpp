#include "TarnGpu/vulkan/block_suballocator.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <iterator>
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
    , m_granularity(std::max<uint64_t>(granularity, 1)) {
    if (m_size > 0)
        m_gaps.emplace(0, m_size);
}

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

    // Gaps are maximal, so the range before a gap ends at its start and the
    // range after it begins at its end: the same neighbours a scan over the
    // ranges would see, hence the same lowest-offset placement.
    for (auto gap = m_gaps.begin(); gap != m_gaps.end(); ++gap) {
        const auto [gapStart, gapEnd] = *gap;
        if (gapEnd - gapStart < size)
            continue;
        const auto next = m_ranges.lower_bound(gapEnd);
        const auto previous = next == m_ranges.cbegin() ? m_ranges.cend() : std::prev(next);
        const auto offset = fitInGap(gapStart, gapEnd, previous, next, size, alignment, linear);
        if (!offset)
            continue;
        takeFromGap(gap, *offset, size);
        m_ranges.emplace_hint(next, *offset, Range{size, linear});
        m_usedBytes += size;
        return offset;
    }
    return std::nullopt;
}

void BlockSuballocator::takeFromGap(Gaps::iterator gap, uint64_t offset, uint64_t size) {
    const auto [gapStart, gapEnd] = *gap;
    const auto after = m_gaps.erase(gap);
    if (offset > gapStart)
        m_gaps.emplace_hint(after, gapStart, offset);
    if (gapEnd > offset + size)
        m_gaps.emplace_hint(after, offset + size, gapEnd);
}

void BlockSuballocator::returnToGaps(uint64_t start, uint64_t end) {
    auto next = m_gaps.lower_bound(start);
    if (next != m_gaps.end() && next->first == end) {
        end = next->second;
        next = m_gaps.erase(next);
    }
    if (next != m_gaps.begin()) {
        const auto previous = std::prev(next);
        if (previous->second == start) {
            previous->second = end;
            return;
        }
    }
    m_gaps.emplace_hint(next, start, end);
}

bool BlockSuballocator::free(uint64_t offset) {
    const auto it = m_ranges.find(offset);
    if (it == m_ranges.end())
        return false;
    m_usedBytes -= it->second.size;
    returnToGaps(it->first, it->first + it->second.size);
    m_ranges.erase(it);
    return true;
}

} // namespace TarnGpu
