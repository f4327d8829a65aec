#include "TarnGpu/vulkan/block_suballocator.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace TarnGpu;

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
    EXPECT_DEBUG_DEATH(block.allocate(12, 12, true), "power of two");
}

TEST(BlockSuballocator, ReusesFreedRangesFirstFit) {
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
    EXPECT_FALSE(block.allocate(8, 64, true)) << "24 bytes are left, but none at a 64-byte boundary";
}

TEST(BlockSuballocator, KeepsLinearAndOptimalResourcesOnSeparatePages) {
    constexpr uint64_t granularity = 1024;
    BlockSuballocator block(8 * granularity, granularity);
    const auto buffer = block.allocate(100, 16, /*linear=*/true);
    ASSERT_EQ(buffer, 0u);
    const auto image = block.allocate(100, 16, /*linear=*/false);
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, granularity) << "an image right after a buffer must start on the next page";
    const auto buffer2 = block.allocate(100, 16, true);
    ASSERT_TRUE(buffer2);
    EXPECT_EQ(*buffer2, 112u)
        << "a buffer may share the first buffer's page as long as it ends before the image's";
    // Same kind may share a page.
    const auto image2 = block.allocate(100, 16, false);
    ASSERT_TRUE(image2);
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
    const auto big = block.allocate(300, 1, true);
    ASSERT_TRUE(big);
    EXPECT_GE(*big, 2 * granularity);
}

TEST(BlockSuballocator, RandomSequenceNeverOverlapsOrBreaksGranularity) {
    constexpr uint64_t size = 1 << 20;
    constexpr uint64_t granularity = 512;
    BlockSuballocator block(size, granularity);
    std::mt19937 random(1234);
    struct Range {
        uint64_t size;
        bool linear;
    };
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
        const uint64_t alignment = uint64_t(1) << (random() % 9);
        const bool linear = random() % 2;
        const auto offset = block.allocate(allocationSize, alignment, linear);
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
    EXPECT_EQ(block.usedBytes(), used);
}
