#include "Aurel/render/dense_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;

struct Item {
    int value = 0;
};

// Entries move only when one before them goes: the last takes its place, and
// every key still finds its own entry.
TEST(DenseIndex, RemovalMovesTheLastEntryIntoTheGapAndKeepsEveryKeyFound) {
    Item a{1}, b{2}, c{3}, d{4};
    std::vector<Item*> entries;
    Aurel::Render::DenseIndex<Item> index;
    for (Item* item : {&a, &b, &c, &d})
        EXPECT_TRUE(index.add(item, entries, item));
    EXPECT_FALSE(index.add(&c, entries, &c)) << "one entry per key";
    const auto self = [](Item* item) { return item; };

    EXPECT_EQ(index.remove(&b, entries, self), &b);
    EXPECT_THAT(entries, ElementsAre(&a, &d, &c));
    EXPECT_FALSE(index.remove(&b, entries, self).has_value());
    EXPECT_EQ(index.remove(&c, entries, self), &c) << "the last one leaves no gap";
    EXPECT_THAT(entries, ElementsAre(&a, &d));
    for (Item* item : {&a, &d})
        EXPECT_EQ(entries[*index.find(item)], item);
    EXPECT_FALSE(index.find(&c).has_value());
    EXPECT_TRUE(index.add(&b, entries, &b));
    EXPECT_EQ(*index.find(&b), 2u);
}

} // namespace
