/*
 * Checks how a pool hands out handles made of a slot index and a generation, and when such a
 * handle still resolves to its object. Removing an object frees its slot for reuse, and the next
 * object there gets a higher generation, so old handles stop matching. The remaining tests cover
 * the reuse order, growth and pointer stability.
 */
#include "TarnGpu/pool.h"

#include <gtest/gtest.h>
#include <string>

using namespace TarnGpu;

namespace {
// Declared but never defined: it serves only as the type argument that ties handles to this pool.
struct Thing_t;
using ThingPool = Pool<std::string, Thing_t>;
} // namespace

TEST(Handle, DefaultIsNullAndNeverResolves) {
    ThingPool pool;
    const Handle<Thing_t> null;
    EXPECT_FALSE(null.isValid());
    EXPECT_EQ(pool.get(null), nullptr);
    pool.emplace(std::string("first"));
    EXPECT_EQ(pool.get(null), nullptr) << "index 0 is live, but generation 0 must never match it";
}

TEST(Pool, FirstHandleIsIndexZeroGenerationOneAndReuseBumpsGeneration) {
    ThingPool pool;
    const auto first = pool.emplace(std::string("a"));
    EXPECT_EQ(first.index(), 0u);
    EXPECT_EQ(first.generation(), 1u);

    pool.remove(first);
    EXPECT_EQ(pool.get(first), nullptr);

    const auto second = pool.emplace(std::string("b"));
    EXPECT_EQ(second.index(), 0u);
    EXPECT_EQ(second.generation(), 2u);
    EXPECT_EQ(pool.get(first), nullptr) << "a stale handle must not resolve to the slot's new object";
    ASSERT_NE(pool.get(second), nullptr);
    EXPECT_EQ(*pool.get(second), "b");
}

// If slot 0 were queued for reuse twice, c and d would both receive index 0 and d would overwrite
// c.
TEST(Pool, DoubleRemoveIsHarmless) {
    ThingPool pool;
    const auto a = pool.emplace(std::string("a"));
    const auto b = pool.emplace(std::string("b"));
    pool.remove(a);
    pool.remove(a);
    EXPECT_EQ(pool.size(), 1u);
    // A second remove must not push the index twice: two new objects must land
    // in different slots.
    const auto c = pool.emplace(std::string("c"));
    const auto d = pool.emplace(std::string("d"));
    EXPECT_NE(c.index(), d.index());
    EXPECT_EQ(*pool.get(b), "b");
    EXPECT_EQ(*pool.get(c), "c");
    EXPECT_EQ(*pool.get(d), "d");
}

// a, b and c occupy slots 0, 1 and 2. Removing a and then b makes slot 1 the first to be reused
// and slot 0 the second; with slot 2 still live, z needs the new slot 3.
TEST(Pool, FreedSlotsAreReusedLastInFirstOut) {
    ThingPool pool;
    const auto a = pool.emplace(std::string("a"));
    const auto b = pool.emplace(std::string("b"));
    pool.emplace(std::string("c"));
    pool.remove(a);
    pool.remove(b);
    EXPECT_EQ(pool.emplace(std::string("x")).index(), b.index());
    EXPECT_EQ(pool.emplace(std::string("y")).index(), a.index());
    EXPECT_EQ(pool.emplace(std::string("z")).index(), 3u);
}

// Growth happens when an object finds no room: the second, third and fifth raise the capacity to
// 2, 4 and 8, while the fourth still fits into 4.
TEST(Pool, CapacityDoublesAsLiveObjectsReachIt) {
    ThingPool pool;
    EXPECT_EQ(pool.capacity(), 1u);
    pool.emplace(std::string("1"));
    EXPECT_EQ(pool.capacity(), 1u);
    pool.emplace(std::string("2"));
    EXPECT_EQ(pool.capacity(), 2u);
    pool.emplace(std::string("3"));
    EXPECT_EQ(pool.capacity(), 4u);
    pool.emplace(std::string("4"));
    pool.emplace(std::string("5"));
    EXPECT_EQ(pool.capacity(), 8u);
}

TEST(Pool, PointersStayValidWhileThePoolDoesNotGrow) {
    ThingPool pool;
    for (int i = 0; i < 5; ++i)
        pool.emplace(std::to_string(i)); // capacity 8 now
    // This is the sixth object, so two more fit before the pool would have to grow.
    const auto h = pool.emplace(std::string("stable"));
    const std::string* p = pool.get(h);
    pool.emplace(std::string("7"));
    pool.emplace(std::string("8")); // 8 live: still within capacity
    EXPECT_EQ(pool.get(h), p);
}
