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

namespace {

uint64_t saturatingAdd(uint64_t a, uint64_t b) noexcept {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

} // namespace

BlockSuballocator::BlockSuballocator(uint64_t size, uint64_t granularity)
    : m_size(size)
    , m_granularity(std::max<uint64_t>(granularity, 1)) {
    if (m_size > 0)
        addGap(Gap{m_size, 0, Neighbour::None, Neighbour::None});
}

uint64_t BlockSuballocator::worstCasePadding(uint64_t alignment, bool linear) const noexcept {
    alignment = std::max<uint64_t>(alignment, 1);
    const size_t otherKind = linear ? m_optimalCount : m_linearCount;
    if (m_granularity == 1 || otherKind == 0)
        return alignment - 1;
    // A neighbour of the other kind in front moves the start to the next page
    // (the alignment and the page size are powers of two, so that is the next
    // multiple of the larger one); one behind keeps the end off its page.
    return saturatingAdd(std::max(alignment, m_granularity) - 1, m_granularity - 1);
}

std::optional<uint64_t> BlockSuballocator::fitInGap(const Gap& gap, uint64_t size, uint64_t alignment,
                                                    bool linear) const {
    const Neighbour kind = kindOf(linear);
    uint64_t offset = alignUp(gap.start, alignment);
    // Gaps are maximal, so the range before a gap ends at its start and the
    // range after it begins at its end.
    if (gap.before != Neighbour::None && gap.before != kind && onSamePage(gap.start - 1, offset))
        offset = alignUp(offset, m_granularity);
    if (offset >= gap.end() || size > gap.end() - offset)
        return std::nullopt;
    if (gap.after != Neighbour::None && gap.after != kind && onSamePage(offset + size - 1, gap.end()))
        return std::nullopt;
    return offset;
}

std::optional<uint64_t> BlockSuballocator::allocate(uint64_t size, uint64_t alignment, bool linear) {
    assert((alignment == 0 || std::has_single_bit(alignment)) && "alignment must be a power of two");
    size = std::max<uint64_t>(size, 1);
    if (size > m_size)
        return std::nullopt;

    const uint64_t certain = saturatingAdd(size, worstCasePadding(alignment, linear));
    auto candidate = m_gapsByLength.lower_bound(Gap{size, 0, Neighbour::None, Neighbour::None});
    const auto firstCertain = m_gapsByLength.lower_bound(Gap{certain, 0, Neighbour::None, Neighbour::None});

    // The smallest gaps that may hold it: a hole left by a range of the same
    // size is filled again before a larger gap is cut.
    for (int checked = 0; candidate != firstCertain && checked < kExactChecks; ++candidate, ++checked) {
        if (const auto offset = fitInGap(*candidate, size, alignment, linear))
            return place(*candidate, *offset, size, linear);
    }
    if (firstCertain != m_gapsByLength.end()) {
        const auto offset = fitInGap(*firstCertain, size, alignment, linear);
        assert(offset && "a gap longer than the worst-case padding must hold the range");
        if (offset)
            return place(*firstCertain, *offset, size, linear);
    }
    // Nothing is certain to fit: try the longest of the gaps not looked at yet.
    auto longest = firstCertain;
    for (int checked = 0; longest != candidate && checked < kExactChecks; ++checked) {
        --longest;
        if (const auto offset = fitInGap(*longest, size, alignment, linear))
            return place(*longest, *offset, size, linear);
    }
    return std::nullopt;
}

void BlockSuballocator::addGap(const Gap& gap) {
    const auto [byLength, inserted] = m_gapsByLength.insert(gap);
    assert(inserted);
    m_gaps.emplace(gap.start, byLength);
}

void BlockSuballocator::removeGap(GapsByOffset::iterator gap) {
    m_gapsByLength.erase(gap->second);
    m_gaps.erase(gap);
}

uint64_t BlockSuballocator::place(const Gap& gap, uint64_t offset, uint64_t size, bool linear) {
    // `gap` lives in the index it is removed from.
    const Gap taken = gap;
    removeGap(m_gaps.find(taken.start));
    const Neighbour kind = kindOf(linear);
    if (offset > taken.start)
        addGap(Gap{offset - taken.start, taken.start, taken.before, kind});
    if (taken.end() > offset + size)
        addGap(Gap{taken.end() - (offset + size), offset + size, kind, taken.after});
    m_ranges.emplace(offset, Range{size, linear});
    m_usedBytes += size;
    ++(linear ? m_linearCount : m_optimalCount);
    return offset;
}

bool BlockSuballocator::free(uint64_t offset) {
    const auto range = m_ranges.find(offset);
    if (range == m_ranges.end())
        return false;
    Gap merged{range->second.size, offset, Neighbour::None, Neighbour::None};

    const auto following = m_gaps.lower_bound(offset);
    if (following != m_gaps.begin() && std::prev(following)->second->end() == offset) {
        const auto preceding = std::prev(following);
        merged.start = preceding->first;
        merged.length += preceding->second->length;
        merged.before = preceding->second->before;
        removeGap(preceding);
    } else if (offset > 0) {
        // No gap ends here, so the range before ends right at this one.
        merged.before = kindOf(std::prev(range)->second.linear);
    }

    const uint64_t end = offset + range->second.size;
    if (const auto next = m_gaps.find(end); next != m_gaps.end()) {
        merged.length += next->second->length;
        merged.after = next->second->after;
        removeGap(next);
    } else if (end < m_size) {
        merged.after = kindOf(std::next(range)->second.linear);
    }

    m_usedBytes -= range->second.size;
    --(range->second.linear ? m_linearCount : m_optimalCount);
    m_ranges.erase(range);
    addGap(merged);
    return true;
}

} // namespace TarnGpu
