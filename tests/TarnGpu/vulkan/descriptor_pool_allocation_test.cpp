// Which pool a set comes from, against a model of pools that each hold a few
// sets: the newest first, then an older one where a set was freed, and a new
// pool only when none has room.
#include "TarnGpu/vulkan/descriptor_pool_allocation.h"

#include <gtest/gtest.h>
#include <map>

using namespace TarnGpu;

namespace {

constexpr int kSetsPerPool = 2;

struct ModelPools {
    std::vector<DescriptorPoolSlot> slots;
    std::map<VkDescriptorPool, int> freeSets;
    uintptr_t nextPool = 1;
    int added = 0;

    VkDescriptorPool allocate() {
        auto [result, pool] = allocateFromPools(
            slots,
            [this](VkDescriptorPool p) {
                if (freeSets[p] == 0)
                    return VK_ERROR_OUT_OF_POOL_MEMORY;
                --freeSets[p];
                return VK_SUCCESS;
            },
            [this] {
                const auto pool = reinterpret_cast<VkDescriptorPool>(nextPool++);
                freeSets[pool] = kSetsPerPool;
                slots.push_back({pool, true});
                ++added;
                return pool;
            });
        EXPECT_EQ(result, VK_SUCCESS);
        return pool;
    }

    void free(VkDescriptorPool pool) {
        ++freeSets[pool];
        for (auto& slot : slots)
            if (slot.pool == pool)
                slot.mayHaveSpace = true;
    }
};

TEST(DescriptorPoolAllocation, AFreedSetInAnOlderPoolIsReusedBeforeANewPool) {
    ModelPools pools;
    const VkDescriptorPool first = pools.allocate();
    pools.allocate();
    const VkDescriptorPool second = pools.allocate(); // the first is full
    EXPECT_NE(second, first);
    EXPECT_EQ(pools.added, 2);

    pools.free(first);
    EXPECT_EQ(pools.allocate(), second) << "the newest pool still has room";
    EXPECT_EQ(pools.allocate(), first) << "then the older pool's freed set";
    EXPECT_EQ(pools.added, 2);
    EXPECT_NE(pools.allocate(), first) << "nothing left anywhere: a third pool";
    EXPECT_EQ(pools.added, 3);
}

TEST(DescriptorPoolAllocation, AFullOlderPoolIsNotTriedAgainUntilASetOfItIsFreed) {
    ModelPools pools;
    int attempts = 0;
    for (int i = 0; i < 3 * kSetsPerPool; ++i)
        pools.allocate();
    ASSERT_EQ(pools.added, 3);
    EXPECT_FALSE(pools.slots[0].mayHaveSpace);
    EXPECT_FALSE(pools.slots[1].mayHaveSpace);
    // Counting tries: a full newest pool and nothing freed go straight to a
    // new pool.
    auto [result, pool] = allocateFromPools(
        pools.slots, [&](VkDescriptorPool) { return ++attempts, VK_ERROR_OUT_OF_POOL_MEMORY; },
        [] { return VkDescriptorPool(VK_NULL_HANDLE); });
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(pool, VK_NULL_HANDLE);
    EXPECT_TRUE(isOutOfPoolSpace(result));
}

} // namespace
