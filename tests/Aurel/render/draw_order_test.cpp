/*
 * Checks how sortForPhase reorders draw items in place for the opaque, unsorted and alpha phases.
 * Each test numbers its records by starting position, sorts, and reads the new order back through
 * recordsOf. The alpha tests go through alphaOrder, which first turns centres into depths with
 * viewDepth, so they cover both functions together.
 */
#include "Aurel/render/draw_order.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace Aurel::Render;

std::vector<uint32_t> recordsOf(const std::vector<DrawItem>& items) {
    std::vector<uint32_t> records;
    for (const DrawItem& item : items)
        records.push_back(item.record);
    return records;
}

// The indices of the mesh and material ids.
uint32_t mesh(uint32_t i) {
    return i;
}
uint32_t material(uint32_t i) {
    return i;
}

TEST(DrawOrder, OpaqueGroupsByMeshThenMaterialAndKeepsRecordOrderWithinAGroup) {
    std::vector<DrawItem> items = {
        {0, mesh(1), material(0)}, {1, mesh(0), material(2)}, {2, mesh(1), material(0)},
        {3, mesh(0), material(1)}, {4, mesh(1), material(2)}, {5, mesh(0), material(2)},
    };
    // Mesh 0 comes first, with material 1 (record 3) before material 2 (records 1 and 5); mesh 1
    // follows with material 0 (0 and 2), then material 2 (4). The ties 1, 5 and 0, 2 must stay in
    // record order.
    sortForPhase(Aurel::RenderPhase::Type::Opaque, items);
    EXPECT_EQ(recordsOf(items), (std::vector<uint32_t>{3, 1, 5, 0, 2, 4}));
}

TEST(DrawOrder, UnsortedKeepsRecordOrder) {
    // Sorting by mesh, by material or by farthest depth would each put record 1 first, so {0, 1}
    // shows that nothing was reordered.
    std::vector<DrawItem> items = {{0, mesh(2), material(1), 1.0f}, {1, mesh(0), material(0), 5.0f}};
    sortForPhase(Aurel::RenderPhase::Type::Unsorted, items);
    EXPECT_EQ(recordsOf(items), (std::vector<uint32_t>{0, 1}));
}

// Alpha order for quads at these centres, seen from `position` along `direction`.
std::vector<uint32_t> alphaOrder(const std::vector<glm::vec3>& centres, glm::vec3 position,
                                 glm::vec3 direction) {
    std::vector<DrawItem> items;
    for (uint32_t i = 0; i < centres.size(); ++i)
        items.push_back({.record = i, .depth = viewDepth(centres[i], position, direction)});
    sortForPhase(Aurel::RenderPhase::Type::Alpha, items);
    return recordsOf(items);
}

TEST(DrawOrder, AlphaIsBackToFrontAndReversesWhenTheCameraTurnsAround) {
    // Seen from z = 5 the depths are 4, 8 and 6; from z = −5 they are 6, 2 and 4.
    const std::vector<glm::vec3> centres = {{0, 0, 1}, {0, 0, -3}, {0, 0, -1}};
    // Looking down −z from z = 5: the quad at −3 is farthest.
    EXPECT_EQ(alphaOrder(centres, {0, 0, 5}, {0, 0, -1}), (std::vector<uint32_t>{1, 2, 0}));
    // From the other side, looking down +z.
    EXPECT_EQ(alphaOrder(centres, {0, 0, -5}, {0, 0, 1}), (std::vector<uint32_t>{0, 2, 1}));
    // Equal depths keep record order.
    EXPECT_EQ(alphaOrder({{1, 0, 0}, {-1, 0, 0}}, {0, 0, 5}, {0, 0, -1}), (std::vector<uint32_t>{0, 1}));
}

TEST(DrawOrder, ANanDepthSortsLast) {
    // NaN compares false with every number, which breaks the strict ordering a sort relies on.
    // Mapped to minus infinity, it has a definite place behind depths 2 and 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(viewDepth({nan, 0, 0}, {0, 0, 0}, {1, 0, 0}), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(alphaOrder({{nan, 0, 0}, {0, 0, -1}, {0, 0, -2}}, {0, 0, 0}, {0, 0, -1}),
              (std::vector<uint32_t>{2, 1, 0}));
}

} // namespace
