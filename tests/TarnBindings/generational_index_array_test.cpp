/*
 * Checks a handle scheme that recycles slots without letting an old handle reach the new occupant.
 * An id pairs a slot index with a generation, and taking a freed index again raises the generation
 * by one, so the earlier pair stops matching. The allocator tests cover that bookkeeping alone;
 * the array tests cover stored values reached through insert, get and erase. Tests start from a
 * fresh allocator or array, which is why literal pairs such as {0, 0} can be expected.
 */
#include "TarnBindings/generational_index_allocator.h"
#include "TarnBindings/generational_index_array.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using TarnBindings::GenerationalIndex;
using TarnBindings::GenerationalIndexAllocator;
using TarnBindings::GenerationalIndexArray;

TEST(GenerationalIndexTest, PacksIndexLowAndGenerationHigh) {
    const GenerationalIndex index{0x12345678u, 0x9abcdef0u};
    // The generation fills the upper 32 bits and the index the lower 32. Two different halves are
    // used so that a swap would show.
    EXPECT_EQ(index.id(), 0x9abcdef012345678ull);
    EXPECT_EQ(GenerationalIndex::fromId(index.id()), index);
}

TEST(GenerationalIndexAllocatorTest, ReusesFreedIndicesLastInFirstOutWithNextGeneration) {
    GenerationalIndexAllocator allocator;
    EXPECT_EQ(allocator.allocate(), (GenerationalIndex{0, 0}));
    EXPECT_EQ(allocator.allocate(), (GenerationalIndex{1, 0}));
    EXPECT_EQ(allocator.allocate(), (GenerationalIndex{2, 0}));

    EXPECT_TRUE(allocator.deallocate({0, 0}));
    EXPECT_TRUE(allocator.deallocate({2, 0}));
    // Index 2 was freed last and comes back first, then 0, both at generation 1. With no freed
    // index left, the table grows to index 3 at generation 0.
    EXPECT_EQ(allocator.allocate(), (GenerationalIndex{2, 1}));
    EXPECT_EQ(allocator.allocate(), (GenerationalIndex{0, 1}));
    EXPECT_EQ(allocator.allocate(), (GenerationalIndex{3, 0}));
}

TEST(GenerationalIndexAllocatorTest, RefusesStaleUnknownAndRepeatedIds) {
    GenerationalIndexAllocator allocator;
    const GenerationalIndex first = allocator.allocate();
    ASSERT_TRUE(allocator.deallocate(first));
    const GenerationalIndex second = allocator.allocate();

    EXPECT_FALSE(allocator.isLive(first));
    EXPECT_FALSE(allocator.deallocate(first)) << "stale generation";
    EXPECT_FALSE(allocator.deallocate({7, 0})) << "index never handed out";
    // second has the same index as first but generation 1, so the refused calls above must not
    // have freed it.
    EXPECT_TRUE(allocator.isLive(second));
    EXPECT_TRUE(allocator.deallocate(second));
    EXPECT_FALSE(allocator.deallocate(second)) << "already free";
    EXPECT_FALSE(allocator.isLive(second));
}

TEST(GenerationalIndexAllocatorTest, FullTableRaisesLengthErrorWithEntryCount) {
    GenerationalIndexAllocator allocator(3);
    // Uses up indices 0 to 2, leaving the next allocate neither a freed index nor room to grow.
    for (int i = 0; i < 3; ++i) {
        allocator.allocate();
    }
    try {
        allocator.allocate();
        FAIL() << "no length error";
    } catch (const std::length_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Maximum number of values inside GenerationalIndexArray reached: 3");
    }
    // The failed call must not have added an entry.
    EXPECT_EQ(allocator.entryCount(), 3u);

    // A freed index can still be handed out.
    ASSERT_TRUE(allocator.deallocate({1, 0}));
    EXPECT_EQ(allocator.allocate(), (GenerationalIndex{1, 1}));
}

TEST(GenerationalIndexAllocatorTest, DefaultLimitLeavesTheLastTwoIndicesUnused) {
    // With 4294967294 entries the highest index is 4294967293.
    EXPECT_EQ(GenerationalIndexAllocator::kMaxEntries, (1ull << 32) - 2);
}

TEST(GenerationalIndexArrayTest, StaleIdNeverReachesTheSlotsNewValue) {
    GenerationalIndexArray<std::string> array;
    const GenerationalIndex a = array.insert("a");
    const GenerationalIndex b = array.insert("b");
    ASSERT_NE(array.get(a), nullptr);
    EXPECT_EQ(*array.get(b), "b");

    EXPECT_TRUE(array.erase(a));
    EXPECT_EQ(array.get(a), nullptr);
    EXPECT_FALSE(array.erase(a));

    const GenerationalIndex c = array.insert("c");
    EXPECT_EQ(c.index, a.index);
    EXPECT_EQ(c.generation, a.generation + 1);
    // a and c share index 0, so only the generation, 0 against 1, keeps a from reading "c".
    EXPECT_EQ(array.get(a), nullptr);
    EXPECT_EQ(*array.get(c), "c");
    EXPECT_EQ(array.size(), 2u);
    EXPECT_NE(array.liveAt(0), nullptr);
    EXPECT_EQ(array.indexAt(0), c);
}

TEST(GenerationalIndexArrayTest, GetWithUnknownIndexYieldsNothing) {
    GenerationalIndexArray<int> array;
    EXPECT_EQ(array.get({0, 0}), nullptr);
    array.insert(1);
    EXPECT_EQ(array.get({5, 0}), nullptr);
    // Index 0 is occupied at generation 0 here, so this lookup fails on the generation alone.
    EXPECT_EQ(array.get({0, 3}), nullptr);
}
