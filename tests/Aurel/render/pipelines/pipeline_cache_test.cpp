/*
 * Checks a cache that builds a pipeline on the first request for a key and drops it after a run of
 * frames without use. getOrCreate and keepAlive restart an entry's countdown, and afterRender,
 * called once per frame, advances it. Evicted or cleared pipelines go to a release callback, which
 * the tests use to see what left the cache and in which order.
 */
#include "Aurel/render/pipelines/pipeline_cache.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Aurel::Render::PipelineKey;
// A move-only stand-in for a pipeline: the cache must hand back what it holds.
using Cache = Aurel::Render::PipelineCache<std::unique_ptr<int>>;

// Notes the value of each pipeline handed back, in order of release.
struct Released {
    std::vector<int> values;
    void operator()(std::unique_ptr<int>&& pipeline) { values.push_back(*pipeline); }
};

TEST(PipelineCache, AHitReturnsTheCachedPipelineAndAMissBuildsOne) {
    Cache cache;
    int built = 0;
    auto create = [&] { return std::make_unique<int>(++built); };
    Cache::Entry& first = cache.getOrCreate(PipelineKey{1}, create);
    EXPECT_EQ(*first.pipeline, 1);
    // The same address, not just an equal value, shows that the hit returned the stored entry.
    EXPECT_EQ(&cache.getOrCreate(PipelineKey{1}, create), &first);
    EXPECT_EQ(*cache.getOrCreate(PipelineKey{2}, create).pipeline, 2);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(cache.hits(), 1u);
    EXPECT_EQ(cache.misses(), 2u);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(PipelineCache, KeptThroughTenFramesWithoutUseAndEvictedAfterTheEleventh) {
    Cache cache;
    Released released;
    cache.getOrCreate(PipelineKey{7}, [] { return std::make_unique<int>(7); });
    for (int frame = 1; frame <= 10; ++frame) {
        cache.afterRender(released);
        ASSERT_TRUE(cache.contains(PipelineKey{7})) << "after frame " << frame;
    }
    // Zero still means kept: the tenth frame brings the countdown to 0, and the next afterRender
    // evicts.
    EXPECT_EQ(cache.find(PipelineKey{7})->timeToLive, 0u);
    EXPECT_TRUE(released.values.empty());
    cache.afterRender(released);
    EXPECT_FALSE(cache.contains(PipelineKey{7}));
    EXPECT_EQ(released.values, std::vector<int>{7});
}

TEST(PipelineCache, AnyUseRestartsTheCountdown) {
    Cache cache;
    Released released;
    cache.getOrCreate(PipelineKey{1}, [] { return std::make_unique<int>(1); });
    cache.getOrCreate(PipelineKey{2}, [] { return std::make_unique<int>(2); });
    for (int frame = 0; frame < 10; ++frame)
        cache.afterRender(released);
    // One pipeline drawn again by an unchanged draw, the other requested anew.
    EXPECT_TRUE(cache.keepAlive(PipelineKey{1}));
    // The key is still cached, so this factory must not run; a −1 among the released values would
    // reveal a rebuild.
    cache.getOrCreate(PipelineKey{2}, [] { return std::make_unique<int>(-1); });
    // An unknown key is reported as false and adds no entry, as the size of 2 below confirms.
    EXPECT_FALSE(cache.keepAlive(PipelineKey{3}));
    for (int frame = 0; frame < 10; ++frame)
        cache.afterRender(released);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(released.values.empty());
    // Kept alive each frame, a pipeline is never evicted.
    for (int frame = 0; frame < 30; ++frame) {
        // Both countdowns stand at 0 when this loop starts, so the use must come before
        // afterRender; pipeline 1, left unused, goes in the first pass.
        cache.keepAlive(PipelineKey{2});
        cache.afterRender(released);
    }
    EXPECT_EQ(released.values, std::vector<int>{1});
    EXPECT_TRUE(cache.contains(PipelineKey{2}));

    // Clearing also hands over what is still cached, so 2 joins the earlier evicted 1.
    cache.clear(released);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(released.values, (std::vector<int>{1, 2}));
}

} // namespace
