#include "Aurel/render/address_index.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <unordered_map>

namespace {

// Removals shift later entries of a probe run back into the gap; a wrong
// shift loses entries or leaves them unreachable. A long random sequence of
// additions and removals over a few hundred addresses, in a table that grows
// from its smallest size, must agree with a plain map at every step.
TEST(AddressIndex, AgreesWithAPlainMapThroughAdditionsAndRemovals) {
    std::array<int, 300> objects{};
    std::unordered_map<const void*, uint32_t> model;
    Aurel::Render::AddressIndex index;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, objects.size() - 1);
    for (uint32_t step = 0; step < 20'000; ++step) {
        const void* address = &objects[pick(random)];
        if (random() % 3 == 0) {
            EXPECT_EQ(index.erase(address), model.erase(address) == 1) << "step " << step;
        } else {
            const auto [kept, added] = index.tryEmplace(address, step);
            const auto [modelKept, modelAdded] = model.try_emplace(address, step);
            ASSERT_EQ(added, modelAdded) << "step " << step;
            EXPECT_EQ(kept, modelKept->second) << "step " << step;
        }
        ASSERT_EQ(index.size(), model.size());
        if (step % 97 == 0)
            for (const int& object : objects) {
                const auto expected = model.find(&object);
                const uint32_t* found = index.find(&object);
                ASSERT_EQ(found != nullptr, expected != model.end()) << "step " << step;
                if (found) {
                    EXPECT_EQ(*found, expected->second);
                }
            }
    }
    std::size_t visited = 0;
    index.forEach([&](const void* address, uint32_t value) {
        ++visited;
        EXPECT_EQ(model.at(address), value);
    });
    EXPECT_EQ(visited, model.size());
}

TEST(AddressIndex, AssignReplacesAndClearForgetsEverything) {
    int a = 0, b = 0;
    Aurel::Render::AddressIndex index;
    EXPECT_EQ(index.find(&a), nullptr) << "an empty table finds nothing";
    EXPECT_FALSE(index.erase(&a));
    index.assign(&a, 1);
    index.assign(&a, 2);
    index.assign(&b, 3);
    EXPECT_EQ(*index.find(&a), 2u);
    EXPECT_EQ(index.size(), 2u);
    index.clear();
    EXPECT_EQ(index.find(&a), nullptr);
    EXPECT_EQ(index.find(&b), nullptr);
    EXPECT_TRUE(index.tryEmplace(&b, 4).added);
}

} // namespace
