#include "TarnGpu/vulkan/block_suballocator.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <vector>

using namespace TarnGpu;

// The first range ends at 3, and the next multiple of 256 from there is 256.
TEST(BlockSuballocator, HonoursAlignment) {
    BlockSuballocator block(4096, 1);
    ASSERT_EQ(block.allocate(3, 1, true), 0u);
    const auto aligned = block.allocate(10, 256, true);
    ASSERT_TRUE(aligned);
    EXPECT_EQ(*aligned % 256, 0u);
    EXPECT_EQ(*aligned, 256u);
}

TEST(BlockSuballocatorDeathTest, RefusesAnAlignmentThatIsNoPowerOfTwo) {
    // Vulkan reports only powers of two; a 12 would be a caller's mix-up of a
    // texel size with an alignment, and must not be quietly honoured.
    BlockSuballocator block(4096, 1);
    // The death is required only in debug builds. With NDEBUG defined the macro merely runs the
    // statement.
    EXPECT_DEBUG_DEATH(block.allocate(12, 12, true), "power of two");
}

TEST(BlockSuballocator, ReusesFreedRanges) {
    BlockSuballocator block(1024, 1);
    const auto a = block.allocate(256, 1, true);
    const auto b = block.allocate(256, 1, true);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(block.free(*a));
    EXPECT_EQ(block.allocate(128, 1, true), *a);
    EXPECT_EQ(block.allocate(128, 1, true), 128u);
    EXPECT_EQ(block.usedBytes(), 512u);
    EXPECT_FALSE(block.free(999)) << "freeing an offset that was never handed out must be refused";
}

TEST(BlockSuballocator, RefusesWhatDoesNotFit) {
    BlockSuballocator block(1024, 1);
    EXPECT_FALSE(block.allocate(2048, 1, true));
    ASSERT_TRUE(block.allocate(1000, 1, true));
    EXPECT_FALSE(block.allocate(100, 1, true));
    // The free tail is [1000, 1024), and the next multiple of 64 after 1000 is 1024, the end of
    // the block itself.
    EXPECT_FALSE(block.allocate(8, 64, true)) << "24 bytes are left, but none at a 64-byte boundary";
}

TEST(BlockSuballocator, KeepsLinearAndOptimalResourcesOnSeparatePages) {
    constexpr uint64_t granularity = 1024;
    BlockSuballocator block(8 * granularity, granularity);
    const auto buffer = block.allocate(100, 16, /*linear=*/true);
    ASSERT_EQ(buffer, 0u);
    const auto image = block.allocate(100, 16, /*linear=*/false);
    ASSERT_TRUE(image);
    // Alignment alone would give 112, but that lies on page 0 with the buffer, so the image moves
    // up to 1024.
    EXPECT_EQ(*image, granularity) << "an image right after a buffer must start on the next page";
    const auto buffer2 = block.allocate(100, 16, true);
    ASSERT_TRUE(buffer2);
    // The gap between the two is [100, 1024). Aligned to 16 the buffer takes [112, 212), which
    // stays on page 0.
    EXPECT_EQ(*buffer2, 112u)
        << "a buffer may share the first buffer's page as long as it ends before the image's";
    // Same kind may share a page.
    const auto image2 = block.allocate(100, 16, false);
    ASSERT_TRUE(image2);
    // The first image ends at 1124, which aligns up to 1136. The neighbour is of the same kind, so
    // no page jump is needed.
    EXPECT_EQ(*image2, granularity + 112);
}

TEST(BlockSuballocator, AGapBeforeAnImageOfTheOtherKindIsNotUsedIfItWouldSharePages) {
    constexpr uint64_t granularity = 256;
    BlockSuballocator block(4 * granularity, granularity);
    const auto first = block.allocate(64, 1, true);
    const auto image = block.allocate(64, 1, false); // page 1
    ASSERT_EQ(*image, granularity);
    block.free(*first);
    // A buffer in the gap [0, 256) is fine only if it ends before the image's page.
    const auto buffer = block.allocate(200, 1, true);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(*buffer, 0u);
    // But a buffer that would end on the image's page must go elsewhere.
    block.free(*buffer);
    // From offset 0 the buffer would reach byte 299, past the image's start at 256. Behind the
    // image, which ends at 320, page 1 is still the image's, so page 2 at 512 is the first
    // possible place.
    const auto big = block.allocate(300, 1, true);
    ASSERT_TRUE(big);
    EXPECT_GE(*big, 2 * granularity);
}

// Keeps its own map of live ranges and checks the placement rules on it, without predicting which
// offset the block will pick.
TEST(BlockSuballocator, RandomSequenceNeverOverlapsOrBreaksGranularity) {
    constexpr uint64_t size = 1 << 20;
    constexpr uint64_t granularity = 512;
    BlockSuballocator block(size, granularity);
    std::mt19937 random(1234);
    struct Range {
        uint64_t size;
        bool linear;
    };
    // Keyed by offset, so iterating visits the ranges in address order and each one need only be
    // compared with its predecessor.
    std::map<uint64_t, Range> live;

    for (int step = 0; step < 4000; ++step) {
        if (!live.empty() && random() % 3 == 0) {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            ASSERT_TRUE(block.free(it->first));
            live.erase(it);
            continue;
        }
        const uint64_t allocationSize = 1 + random() % 9000;
        // Powers of two from 1 to 256, all below the granularity of 512.
        const uint64_t alignment = uint64_t(1) << (random() % 9);
        const bool linear = random() % 2;
        const auto offset = block.allocate(allocationSize, alignment, linear);
        // A refusal is acceptable here, since the block may simply be too full; only successful
        // placements are checked.
        if (!offset)
            continue;
        ASSERT_EQ(*offset % alignment, 0u);
        ASSERT_LE(*offset + allocationSize, size);
        live.emplace(*offset, Range{allocationSize, linear});

        // Neighbours in address order must neither overlap nor, when of a
        // different kind, share a page.
        uint64_t previousEnd = 0;
        const Range* previous = nullptr;
        uint64_t previousOffset = 0;
        for (const auto& [start, range] : live) {
            ASSERT_GE(start, previousEnd) << "overlap at step " << step;
            if (previous && previous->linear != range.linear) {
                // Uses the last byte of the previous range, hence the -1: a range [0, 512) ends on
                // page 0, so a neighbour of the other kind may start at 512.
                ASSERT_NE((previousOffset + previous->size - 1) / granularity, start / granularity)
                    << "linear and optimal resources share a page at step " << step;
            }
            previous = &range;
            previousOffset = start;
            previousEnd = start + range.size;
        }
    }
    uint64_t used = 0;
    for (const auto& [start, range] : live)
        used += range.size;
    // Only the requested sizes count as used; padding skipped for alignment or page separation
    // does not.
    EXPECT_EQ(block.usedBytes(), used);
}

// a, b, c and rest fill the block exactly: 100 + 100 + 100 + 724 = 1024. Any later success must
// therefore come from freed space.
TEST(BlockSuballocator, FreeingBetweenTwoGapsJoinsThemIntoOne) {
    BlockSuballocator block(1024, 1);
    const auto a = block.allocate(100, 1, true);
    const auto b = block.allocate(100, 1, true);
    const auto c = block.allocate(100, 1, true);
    const auto rest = block.allocate(724, 1, true);
    ASSERT_TRUE(a && b && c && rest);
    ASSERT_TRUE(block.free(*a));
    ASSERT_TRUE(block.free(*c));
    EXPECT_FALSE(block.allocate(300, 1, true)) << "two gaps of 100 must not pass for one of 300 yet";
    ASSERT_TRUE(block.free(*b));
    EXPECT_EQ(block.allocate(300, 1, true), 0u) << "freeing b must join it with the gaps on both sides";
    EXPECT_FALSE(block.allocate(1, 1, true));

    // The same at the end of the block: the last range's space joins the
    // free tail.
    ASSERT_TRUE(block.free(*rest));
    EXPECT_EQ(block.allocate(724, 1, true), 300u);
}

TEST(BlockSuballocator, RefillsAFreedHoleThatFitsOnlyOnceAlignedBeforeCuttingTheFreeTail) {
    // Ranges of 96 bytes at 128-byte steps, as vertex buffers with a large
    // alignment lie; freeing one leaves a hole of 128 bytes that holds another
    // only at its aligned start, never wherever it begins.
    BlockSuballocator block(1 << 16, 1);
    std::vector<uint64_t> offsets;
    for (int i = 0; i < 16; ++i)
        offsets.push_back(block.allocate(96, 128, true).value());
    ASSERT_EQ(offsets[5], 5u * 128);
    ASSERT_TRUE(block.free(offsets[5]));
    EXPECT_EQ(block.allocate(96, 128, true), 5u * 128)
        << "the hole must be reused rather than the block's free tail cut into";
}

TEST(BlockSuballocator, FindsTheOneGapThatFitsOnceAlignedWhenNothingIsCertainToFit) {
    // A full block with a dozen holes of 84 bytes that 80 bytes at a 16-byte
    // boundary cannot use (each begins one past a boundary) and one hole of
    // 90 that they can: none is long enough to hold the range wherever it
    // begins, so only looking at the holes themselves finds it.
    BlockSuballocator block(1256, 1);
    std::vector<uint64_t> holes;
    ASSERT_EQ(block.allocate(1, 1, true), 0u);
    for (int i = 0; i < 12; ++i) {
        holes.push_back(block.allocate(84, 1, true).value());
        ASSERT_EQ(holes.back() % 16, 1u);
        ASSERT_TRUE(block.allocate(12, 1, true));
    }
    ASSERT_EQ(block.allocate(7, 1, true), 1153u);
    const auto fitting = block.allocate(90, 1, true);
    ASSERT_EQ(fitting, 1160u);
    ASSERT_TRUE(block.allocate(6, 1, true));
    for (const uint64_t hole : holes)
        ASSERT_TRUE(block.free(hole));
    ASSERT_TRUE(block.free(*fitting));
    ASSERT_GT(holes.size(), size_t(BlockSuballocator::kExactChecks));

    EXPECT_EQ(block.allocate(80, 16, true), 1168u);
    EXPECT_FALSE(block.allocate(80, 16, true)) << "no hole left holds it";
}

namespace {

// The block's ranges in a plain list, searched by a scan over every gap: the
// lowest-offset gap that holds a range with its alignment and keeps linear and
// optimal neighbours off each other's pages.
class PlainLayout {
public:
    PlainLayout(uint64_t size, uint64_t granularity)
        : m_size(size)
        , m_granularity(std::max<uint64_t>(granularity, 1)) {}

    std::optional<uint64_t> firstFit(uint64_t size, uint64_t alignment, bool linear) const {
        uint64_t gapStart = 0;
        const Entry* previous = nullptr;
        for (const auto& entry : m_ranges) {
            if (entry.first > gapStart) {
                if (const auto offset = fit(gapStart, entry.first, previous, &entry, size, alignment, linear))
                    return offset;
            }
            previous = &entry;
            gapStart = entry.first + entry.second.size;
        }
        if (gapStart < m_size)
            return fit(gapStart, m_size, previous, nullptr, size, alignment, linear);
        return std::nullopt;
    }

    // Whether [offset, offset + size) lies in the block, over no range, and
    // off the pages of the neighbours of the other kind.
    bool canHold(uint64_t offset, uint64_t size, bool linear) const {
        if (offset > m_size || size > m_size - offset)
            return false;
        const auto next = m_ranges.lower_bound(offset);
        if (next != m_ranges.end()) {
            if (next->first < offset + size)
                return false;
            if (next->second.linear != linear && page(offset + size - 1) == page(next->first))
                return false;
        }
        if (next != m_ranges.begin()) {
            const auto& [start, previous] = *std::prev(next);
            if (start + previous.size > offset)
                return false;
            if (previous.linear != linear && page(start + previous.size - 1) == page(offset))
                return false;
        }
        return true;
    }

    std::vector<uint64_t> gapLengths() const {
        std::vector<uint64_t> lengths;
        uint64_t gapStart = 0;
        for (const auto& [start, range] : m_ranges) {
            if (start > gapStart)
                lengths.push_back(start - gapStart);
            gapStart = start + range.size;
        }
        if (gapStart < m_size)
            lengths.push_back(m_size - gapStart);
        return lengths;
    }

    void add(uint64_t offset, uint64_t size, bool linear) {
        m_ranges.emplace(offset, Range{size, linear});
        m_used += size;
    }

    // Only the exact start of a live range is accepted; an offset inside a range is refused and
    // changes nothing.
    bool free(uint64_t offset) {
        const auto it = m_ranges.find(offset);
        if (it == m_ranges.end())
            return false;
        m_used -= it->second.size;
        m_ranges.erase(it);
        return true;
    }

    uint64_t usedBytes() const { return m_used; }
    size_t count() const { return m_ranges.size(); }

private:
    struct Range {
        uint64_t size;
        bool linear;
    };
    using Entry = std::pair<const uint64_t, Range>;

    static uint64_t roundUp(uint64_t value, uint64_t alignment) {
        // Division rather than bit masking, so it holds for alignments that are not powers of two,
        // but alignment must not be 0. For example, 100 with alignment 256 gives 355 / 256 * 256 =
        // 256.
        return (value + alignment - 1) / alignment * alignment;
    }
    uint64_t page(uint64_t address) const { return address / m_granularity; }

    // Returns the lowest usable offset in [gapStart, gapEnd), or nothing. Checking the direct
    // neighbours is enough: a farther range of the other kind on the same page would already share
    // that page with the neighbour in between.
    std::optional<uint64_t> fit(uint64_t gapStart, uint64_t gapEnd, const Entry* previous, const Entry* next,
                                uint64_t size, uint64_t alignment, bool linear) const {
        uint64_t offset = roundUp(gapStart, alignment);
        // Done after aligning, because alignment may already have left the shared page. With
        // power-of-two values, moving to the next page start keeps the alignment.
        if (previous && previous->second.linear != linear &&
            page(previous->first + previous->second.size - 1) == page(offset))
            offset = roundUp(offset, m_granularity);
        if (offset + size > gapEnd)
            return std::nullopt;
        // Refused rather than shifted, because a higher offset would only bring the end closer to
        // the next range.
        if (next && next->second.linear != linear && page(offset + size - 1) == page(next->first))
            return std::nullopt;
        return offset;
    }

    uint64_t m_size;
    uint64_t m_granularity;
    uint64_t m_used = 0;
    // Must stay ordered by offset, as allocate() finds the gaps by walking it from low to high.
    std::map<uint64_t, Range> m_ranges;
};

struct DifferentialCase {
    uint64_t blockSize;
    uint64_t granularity;
    unsigned seed;
};

class BlockSuballocatorAgainstFirstFitScan : public testing::TestWithParam<DifferentialCase> {};

} // namespace

// The block may place a range elsewhere than a first-fit scan would, but never
// badly, and it gives up only within its stated bound: when no gap is longer
// than the request by the worst-case padding and, if the scan still finds a
// gap that holds it, more gaps lie in between than it looks at one by one.
TEST_P(BlockSuballocatorAgainstFirstFitScan, PlacesSoundlyAndRunsOutOfSpaceOnlyWithinItsBound) {
    const auto [blockSize, granularity, seed] = GetParam();
    BlockSuballocator block(blockSize, granularity);
    PlainLayout layout(blockSize, granularity);
    std::mt19937 random(seed);
    std::vector<uint64_t> live;

    for (int step = 0; step < 6000; ++step) {
        const unsigned action = random() % 10;
        if (action < 4 && !live.empty()) {
            const size_t index = random() % live.size();
            ASSERT_TRUE(block.free(live[index])) << "step " << step;
            ASSERT_TRUE(layout.free(live[index]));
            live[index] = live.back();
            live.pop_back();
        } else if (action == 4) {
            // An offset that may or may not start a range: both must agree.
            const uint64_t offset = random() % blockSize;
            ASSERT_EQ(block.free(offset), layout.free(offset)) << "step " << step;
            std::erase(live, offset);
        } else {
            // Mostly small ranges, now and then one that needs a large gap or
            // cannot fit at all, and now and then an empty request.
            const unsigned kind = random() % 20;
            const uint64_t size = kind == 0   ? 0
                                  : kind == 1 ? blockSize / 4 + random() % blockSize
                                              : 1 + random() % (blockSize / 40);
            const uint64_t alignment = uint64_t(1) << (random() % 11);
            const bool linear = random() % 2;
            const uint64_t placed = std::max<uint64_t>(size, 1);
            const uint64_t certain = placed + block.worstCasePadding(alignment, linear);
            const auto offset = block.allocate(size, alignment, linear);
            const auto where = [&] {
                return testing::Message() << "step " << step << ": size " << size << ", alignment "
                                          << alignment << ", linear " << linear;
            };
            if (offset) {
                ASSERT_EQ(*offset % alignment, 0u) << where();
                ASSERT_TRUE(layout.canHold(*offset, placed, linear))
                    << where() << ": placed at " << *offset << " over a range, past the end or on a "
                    << "page of the other kind";
                layout.add(*offset, placed, linear);
                live.push_back(*offset);
            } else if (const auto scan = layout.firstFit(placed, alignment, linear)) {
                const auto lengths = layout.gapLengths();
                for (const uint64_t length : lengths)
                    ASSERT_LT(length, certain) << where() << ": refused with a gap that surely holds it";
                const auto between = std::count_if(lengths.begin(), lengths.end(), [&](uint64_t length) {
                    return length >= placed && length < certain;
                });
                ASSERT_GT(between, 2 * BlockSuballocator::kExactChecks)
                    << where() << ": refused although the scan fits it at " << *scan << " and only "
                    << between << " gaps were candidates";
            }
        }
        ASSERT_EQ(block.usedBytes(), layout.usedBytes()) << "step " << step;
        ASSERT_EQ(block.allocationCount(), layout.count()) << "step " << step;
        ASSERT_EQ(block.isEmpty(), layout.count() == 0) << "step " << step;
    }

    for (const uint64_t offset : live)
        ASSERT_TRUE(block.free(offset));
    EXPECT_TRUE(block.isEmpty());
    EXPECT_EQ(block.usedBytes(), 0u);
    EXPECT_EQ(block.allocate(blockSize, 1, false), 0u) << "once all is freed the block is one gap again";
}

// Granularity 1 makes every byte its own page, so the two kinds never get in each other's way.
// 100000 is not a multiple of 1024, which leaves a partial last page of 672 bytes.
INSTANTIATE_TEST_SUITE_P(Seeds, BlockSuballocatorAgainstFirstFitScan,
                         testing::Values(DifferentialCase{1 << 16, 256, 1}, DifferentialCase{1 << 16, 256, 2},
                                         DifferentialCase{1 << 16, 4096, 3}, DifferentialCase{1 << 16, 1, 4},
                                         DifferentialCase{100000, 1024, 5}));
