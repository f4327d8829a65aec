#pragma once

#include <utility>
#include <vector>
#include <vulkan/vulkan.h>

namespace TarnGpu {

struct DescriptorPoolSlot {
    VkDescriptorPool pool = VK_NULL_HANDLE;
    // Cleared when an allocation from it failed, set again when one of its
    // sets is freed: only such older pools are worth another try.
    bool mayHaveSpace = true;
};

inline bool isOutOfPoolSpace(VkResult result) {
    return result == VK_ERROR_OUT_OF_POOL_MEMORY || result == VK_ERROR_FRAGMENTED_POOL;
}

// Allocates one set: from the newest pool, else from an older pool where sets
// were freed, else from a new pool that `addPool()` appends to `pools` (and
// returns, or null when it cannot). `allocate(pool)` tries one pool. Returns
// the last result and the pool it came from.
template <typename Allocate, typename AddPool>
std::pair<VkResult, VkDescriptorPool> allocateFromPools(std::vector<DescriptorPoolSlot>& pools,
                                                        Allocate&& allocate, AddPool&& addPool) {
    if (pools.empty() && addPool() == VK_NULL_HANDLE)
        return {VK_ERROR_OUT_OF_POOL_MEMORY, VK_NULL_HANDLE};
    const VkDescriptorPool newest = pools.back().pool;
    VkResult result = allocate(newest);
    if (!isOutOfPoolSpace(result))
        return {result, newest};
    pools.back().mayHaveSpace = false;
    for (size_t i = 0; i + 1 < pools.size(); ++i) {
        if (!pools[i].mayHaveSpace)
            continue;
        const VkDescriptorPool older = pools[i].pool;
        result = allocate(older);
        if (!isOutOfPoolSpace(result))
            return {result, older};
        pools[i].mayHaveSpace = false;
    }
    const VkDescriptorPool added = addPool();
    if (added == VK_NULL_HANDLE)
        return {result, VK_NULL_HANDLE};
    return {allocate(added), added};
}

} // namespace TarnGpu
