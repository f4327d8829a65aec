/*
 * Checks that ObjectIds gives each object one id while it is registered, and that an id stops
 * being live once it is retired or the set is cleared. Indices are handed out again, so the index
 * alone cannot tell an old id from a new one; the tests keep old ids and compare them with those
 * issued later.
 */
#include "Aurel/render/object_ids.h"

#include <gtest/gtest.h>

namespace {

using Aurel::Render::ObjectId;
using Aurel::Render::ObjectIds;

struct Item {};

// An id kept past its object's removal must not find the object that takes
// its index next, even when that one sits at the same address.
TEST(ObjectIds, ARetiredIdNeverNamesTheObjectThatReusesItsIndexOrAddress) {
    Item a, b;
    ObjectIds<Item> ids;
    const ObjectId first = ids.issue(&a);
    EXPECT_EQ(ids.issue(&a), first) << "one id per object";
    const ObjectId second = ids.issue(&b);
    EXPECT_NE(first.index, second.index);

    EXPECT_EQ(ids.retire(&a), first);
    EXPECT_FALSE(ids.isLive(first));
    EXPECT_FALSE(ids.find(&a).isValid());
    EXPECT_FALSE(ids.retire(&a).isValid()) << "retired once";

    // Same address and same index as the retired id, yet the two must compare unequal, so an id
    // has to differ in something besides its index.
    const ObjectId reused = ids.issue(&a);
    EXPECT_EQ(reused.index, first.index) << "indices stay dense";
    EXPECT_NE(reused, first);
    EXPECT_TRUE(ids.isLive(reused));
    EXPECT_FALSE(ids.isLive(first));
    EXPECT_TRUE(ids.isLive(second));
    // Three ids were issued, but reuse keeps the index range at two.
    EXPECT_EQ(ids.indexCount(), 2u);
}

TEST(ObjectIds, ClearRetiresEveryId) {
    Item a, b;
    ObjectIds<Item> ids;
    const ObjectId first = ids.issue(&a);
    const ObjectId second = ids.issue(&b);
    ids.clear();
    EXPECT_FALSE(ids.isLive(first));
    EXPECT_FALSE(ids.isLive(second));
    EXPECT_FALSE(ids.find(&b).isValid());
    // A default id must not pass for a live one, even after indices have been in use.
    EXPECT_FALSE(ids.isLive(ObjectId{}));
    const ObjectId again = ids.issue(&b);
    EXPECT_TRUE(ids.isLive(again));
    // Clearing gives the indices back: the next one is 0 or 1, not 2.
    EXPECT_LT(again.index, 2u);
}

} // namespace
