/*
 * Splits one memory block into aligned ranges and merges them back when freed. Allocation finds
 * the lowest offset that fits, cuts it out of its gap and records the range; freeing finds the
 * range by offset and returns its bytes. Ranges and gaps together cover the block without overlap.
 * Each gap sits in both m_gaps and one size class, so gaps must change only through addGap and
 * removeGap. Nothing here locks, so callers must serialise their calls.
 */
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
    // Saturates instead of wrapping, as a wrapped sum would look like a usable small offset;
    // fitInGap rejects the maximum because no gap ends above it. In the plain case 13 with
    // alignment 8 has remainder 5, step 3 and result 16.
    if (value > std::numeric_limits<uint64_t>::max() - step)
        return std::numeric_limits<uint64_t>::max();
    return value + step;
}

BlockSuballocator::BlockSuballocator(uint64_t size, uint64_t granularity)
    : m_size(size)
    , m_granularity(std::max<uint64_t>(granularity, 1)) {
    // An empty block gets no gap, since sizeClassOf(0) would give an index outside the array.
    if (m_size > 0)
        addGap(0, m_size);
}

std::optional<uint64_t> BlockSuballocator::fitInGap(uint64_t gapStart, uint64_t gapEnd,
                                                    const Ranges::const_iterator& previous,
                                                    const Ranges::const_iterator& next, uint64_t size,
                                                    uint64_t alignment, bool linear) const {
    uint64_t offset = alignUp(gapStart, alignment);
    if (previous != m_ranges.end() && previous->second.linear != linear) {
        const uint64_t previousLast = previous->first + previous->second.size - 1;
        // With granularity 1024, say a linear range ends at byte 1499 and an image needs alignment
        // 256. Offset 1536 is still on page 1, so it moves to 2048. Between powers of two this
        // second rounding keeps the first alignment.
        if (onSamePage(previousLast, offset))
            offset = alignUp(offset, m_granularity);
    }
    // The offset is tested first because gapEnd - offset would wrap once rounding has passed the
    // end.
    if (offset >= gapEnd || size > gapEnd - offset)
        return std::nullopt;
    // Moving further up would only bring the range closer to this neighbour, so the gap is given
    // up.
    if (next != m_ranges.end() && next->second.linear != linear && onSamePage(offset + size - 1, next->first))
        return std::nullopt;
    return offset;
}

std::optional<uint64_t> BlockSuballocator::allocate(uint64_t size, uint64_t alignment, bool linear) {
    // A zero-size request takes one byte, so that it has an offset of its own as a key in
    // m_ranges.
    size = std::max<uint64_t>(size, 1);
    if (size > m_size)
        return std::nullopt;

    // Gaps are maximal, so the range before a gap ends at its start and the
    // range after it begins at its end: the same neighbours a scan over the
    // ranges would see. Every gap that can hold `size` bytes is in its own
    // size class or a larger one; the lowest offset that fits in any of them
    // is the placement a scan from offset 0 would find.
    std::optional<uint64_t> best;
    uint64_t bestGapStart = 0;
    for (size_t sizeClass = sizeClassOf(size); sizeClass < m_gapsBySize.size(); ++sizeClass) {
        for (const auto& [gapStart, gapEnd] : m_gapsBySize[sizeClass]) {
            // Gaps in a class are sorted by start, so no later one can beat the best offset so
            // far.
            if (best && gapStart >= *best)
                break;
            // Only the first class searched can fail this: for size 5 it holds lengths 4 to 7,
            // while the next begins at 8.
            if (gapEnd - gapStart < size)
                continue;
            const auto next = m_ranges.lower_bound(gapEnd);
            const auto previous = next == m_ranges.cbegin() ? m_ranges.cend() : std::prev(next);
            if (const auto offset = fitInGap(gapStart, gapEnd, previous, next, size, alignment, linear)) {
                best = offset;
                bestGapStart = gapStart;
                break;
            }
        }
    }
    if (!best)
        return std::nullopt;

    takeFromGap(bestGapStart, *best, size);
    m_ranges.emplace(*best, Range{size, linear});
    m_usedBytes += size;
    return best;
}

size_t BlockSuballocator::sizeClassOf(uint64_t length) noexcept {
    return static_cast<size_t>(std::bit_width(length) - 1);
}

void BlockSuballocator::addGap(uint64_t start, uint64_t end) {
    m_gaps.emplace(start, end);
    m_gapsBySize[sizeClassOf(end - start)].emplace(start, end);
}

void BlockSuballocator::removeGap(Gaps::iterator gap) {
    m_gapsBySize[sizeClassOf(gap->second - gap->first)].erase(gap->first);
    m_gaps.erase(gap);
}

void BlockSuballocator::takeFromGap(uint64_t gapStart, uint64_t offset, uint64_t size) {
    const auto gap = m_gaps.find(gapStart);
    const uint64_t gapEnd = gap->second;
    removeGap(gap);
    // Taking 32 bytes at 16 from [0, 100) leaves [0, 16) and [48, 100); an exact fit leaves no
    // gap.
    if (offset > gapStart)
        addGap(gapStart, offset);
    if (gapEnd > offset + size)
        addGap(offset + size, gapEnd);
}

void BlockSuballocator::returnToGaps(uint64_t start, uint64_t end) {
    const auto next = m_gaps.lower_bound(start);
    // Freeing [16, 48) between gaps [0, 16) and [48, 64) joins them into [0, 64). Removing the
    // previous gap leaves next valid, as std::map erasure affects only the erased iterator.
    if (next != m_gaps.begin()) {
        const auto previous = std::prev(next);
        if (previous->second == start) {
            start = previous->first;
            removeGap(previous);
        }
    }
    if (next != m_gaps.end() && next->first == end) {
        end = next->second;
        removeGap(next);
    }
    addGap(start, end);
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
