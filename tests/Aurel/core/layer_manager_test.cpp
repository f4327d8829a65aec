/*
 * Pins down how names turn into bits of a 32-bit mask: each new name takes the next free bit in
 * order of adding, a known name keeps its bit, and a mask combines the bits of its names.
 */
#include "Aurel/core/layer_manager.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using Aurel::LayerManager;

TEST(LayerManagerTest, TheFirst32NamesGetBits0To31AndThe33rdIsRefused) {
    LayerManager manager;
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(manager.addLayer("layer" + std::to_string(i)));
    }
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(manager.layerMask({"layer" + std::to_string(i)}), std::uint32_t{1} << i) << i;
    }
    EXPECT_FALSE(manager.addLayer("layer32"));
    // Full means full, even for a name that is already there.
    EXPECT_FALSE(manager.addLayer("layer0"));
    EXPECT_EQ(manager.layerNames().size(), 32u);
}

TEST(LayerManagerTest, AKnownNameKeepsItsBitAndMasksCombineNames) {
    LayerManager manager;
    manager.addLayer("scene");
    manager.addLayer("ui");
    // True here means the name is present, not that it is new: no second bit is used up, so the
    // mask below stays 1 | 2 = 3.
    EXPECT_TRUE(manager.addLayer("scene"));
    EXPECT_EQ(manager.layerNames().size(), 2u);
    EXPECT_EQ(manager.layerMask({"scene", "ui"}), 3u);
    EXPECT_EQ(manager.layerMask({}), 0u);
}

TEST(LayerManagerTest, AnUnknownNameRaisesTheOutOfRangeError) {
    LayerManager manager;
    manager.addLayer("scene");
    try {
        manager.layerMask({"scene", "missing"});
        FAIL() << "no error for an unknown name";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
    }
}
