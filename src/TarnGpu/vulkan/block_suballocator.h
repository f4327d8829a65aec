#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace TarnGpu {

// Hands out ranges of one device-memory block. A linear resource (buffer,
// linear image) and an optimally tiled image never share a page of
// `granularity` bytes, which is what Vulkan's buffer-image granularity asks
// of resources bound to the same memory.
//
// Placement is best fit over the block's free gaps (maximal free intervals),
// kept ordered by length and then offset. A gap longer than the request by
// `worstCasePadding` holds it wherever the gap starts, so one lookup finds a
// gap that fits. Gaps shorter than that may or may not fit once alignment
// and the page rule are applied; only `kExactChecks` of them are tried from
// each end of that band, the smallest first (a freed hole of the same size is
// reused before a larger gap is cut) and, when no gap is long enough for
// certain, the longest. Allocation and free thus cost O(log n + kExactChecks)
// in the number of ranges and gaps, whatever their sizes and alignments; an
// exact first-fit search has to look at every gap that alignment cannot use,
// and ten thousand small meshes made it quadratic.
//
// What that gives up: allocate fails only when no gap is `worstCasePadding`
// longer than the request and, if some gap would still hold it exactly, more
// than 2 x `kExactChecks` gaps are at least as long as the request but not
// that much longer; the block's owner then opens another block. An ordered
// index rather than lists per size class (TLSF) because it answers "the
// shortest gap of at least n bytes" exactly, so that bound needs no rounding
// to a class; what it costs is a tree's depth, which grows by a quarter from
// 10,000 ranges to 100,000 (see the suballocator benchmarks).
class BlockSuballocator {
public:
    static constexpr int kExactChecks = 8;

    BlockSuballocator(uint64_t size, uint64_t granularity);

    std::optional<uint64_t> allocate(uint64_t size, uint64_t alignment, bool linear);
    // Frees the range that starts at `offset`; returns false when there is none.
    bool free(uint64_t offset);

    uint64_t size() const noexcept { return m_size; }
    uint64_t usedBytes() const noexcept { return m_usedBytes; }
    size_t allocationCount() const noexcept { return m_ranges.size(); }
    bool isEmpty() const noexcept { return m_ranges.empty(); }
    // The most bytes a placement of the given kind and alignment can lose to
    // alignment and to the page rule in the block as it is now: a gap at least
    // this much longer than a request always holds it.
    uint64_t worstCasePadding(uint64_t alignment, bool linear) const noexcept;

private:
    enum class Neighbour : uint8_t { None, Linear, Optimal };
    struct Range {
        uint64_t size;
        bool linear;
    };
    using Ranges = std::map<uint64_t, Range>;
    // A gap's neighbours are fixed while it exists: placing a range splits the
    // gap, freeing one merges it, both make new gaps.
    struct Gap {
        uint64_t length;
        uint64_t start;
        Neighbour before;
        Neighbour after;
        uint64_t end() const noexcept { return start + length; }
    };
    struct ByLengthThenOffset {
        bool operator()(const Gap& a, const Gap& b) const noexcept {
            return a.length != b.length ? a.length < b.length : a.start < b.start;
        }
    };
    using GapsByLength = std::set<Gap, ByLengthThenOffset>;
    // Start -> the gap; gaps are never empty and never adjacent to each other.
    using GapsByOffset = std::map<uint64_t, GapsByLength::const_iterator>;

    std::optional<uint64_t> fitInGap(const Gap& gap, uint64_t size, uint64_t alignment, bool linear) const;
    void addGap(const Gap& gap);
    void removeGap(GapsByOffset::iterator gap);
    uint64_t place(const Gap& gap, uint64_t offset, uint64_t size, bool linear);
    static Neighbour kindOf(bool linear) noexcept { return linear ? Neighbour::Linear : Neighbour::Optimal; }
    bool onSamePage(uint64_t a, uint64_t b) const noexcept { return a / m_granularity == b / m_granularity; }

    uint64_t m_size;
    uint64_t m_granularity;
    uint64_t m_usedBytes = 0;
    // Ranges of each kind: while the block holds one kind only, no placement
    // pays for the page rule.
    size_t m_linearCount = 0;
    size_t m_optimalCount = 0;
    Ranges m_ranges; // by offset
    GapsByOffset m_gaps;
    GapsByLength m_gapsByLength;
};

uint64_t alignUp(uint64_t value, uint64_t alignment);

} // namespace TarnGpu
