#include "Aurel/render/entity_uniform_blocks.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Aurel::Render::EntityUniformBlocks;
// The payload stands in for the block's GPU buffer.
using Blocks = EntityUniformBlocks<int>;

TEST(EntityUniformBlocks, StrideIsTheSmallestAlignedSizeThatHoldsAMatrix) {
    // A matrix takes 64 bytes, so smaller alignments that divide 64 still give 64, while 48 needs
    // two steps and gives 96. Zero counts as no alignment requirement.
    const std::vector<std::pair<uint64_t, uint32_t>> cases = {
        {1, 64}, {4, 64}, {16, 64}, {64, 64}, {100, 100}, {128, 128}, {256, 256}, {48, 96}, {0, 64}};
    for (const auto& [alignment, stride] : cases) {
        EXPECT_EQ(Aurel::Render::entitySlotStride(alignment), stride) << alignment;
        const Blocks blocks(alignment);
        EXPECT_EQ(blocks.stride(), stride);
        EXPECT_EQ(blocks.slotsPerBlock(), 16000u / stride);
    }
}

TEST(EntityUniformBlocks, ThreeHundredEntitiesAt256BytesFillFourBlocksAndStartAFifth) {
    Blocks blocks(256);
    // 16000 / 256 is 62.5, and the half slot at the end is not usable.
    EXPECT_EQ(blocks.slotsPerBlock(), 62u);
    std::vector<Blocks::Slot> slots;
    for (int i = 0; i < 300; ++i)
        slots.push_back(blocks.allocate());
    ASSERT_EQ(blocks.blockCount(), 5u);
    for (std::size_t entity = 1; entity <= 300; ++entity) {
        const Blocks::Slot& slot = slots[entity - 1];
        const std::size_t expectedBlock = (entity - 1) / 62;
        EXPECT_EQ(blocks.indexOf(slot.block), expectedBlock) << entity;
        EXPECT_EQ(slot.index, (entity - 1) % 62) << entity;
        // Every dynamic offset is a multiple of the device's alignment.
        EXPECT_EQ(blocks.offset(slot) % 256, 0u);
        // The last slot, index 61, starts at 15616 and its matrix ends at 15680, inside the block.
        EXPECT_LE(blocks.offset(slot) + 64, 16000u);
    }
    // Four full blocks hold 248 entities, which leaves 52 in the fifth.
    EXPECT_EQ(blocks.block(4).used.count(), 300u - 248u);
}

TEST(EntityUniformBlocks, AFreedSlotIsTakenAgainBeforeANewOne) {
    Blocks blocks(64);
    std::vector<Blocks::Slot> slots;
    for (uint32_t i = 0; i < blocks.slotsPerBlock() + 3; ++i)
        slots.push_back(blocks.allocate());
    ASSERT_EQ(blocks.blockCount(), 2u);
    blocks.free(slots[7]);
    blocks.free(slots[blocks.slotsPerBlock() + 1]);
    // The first free slot of the first block with one.
    EXPECT_EQ(blocks.allocate(), slots[7]);
    EXPECT_EQ(blocks.allocate(), slots[blocks.slotsPerBlock() + 1]);
    EXPECT_EQ(blocks.allocate().index, 3u);
    EXPECT_EQ(blocks.blockCount(), 2u);
    // A null slot is nobody's: the first slot of the first block stays taken.
    blocks.free(Blocks::Slot{});
    EXPECT_EQ(blocks.block(0).used.count(), blocks.slotsPerBlock());
    EXPECT_EQ(blocks.block(1).used.count(), 4u);
    const Blocks::Slot next = blocks.allocate();
    EXPECT_EQ(blocks.indexOf(next.block), 1u);
    EXPECT_EQ(next.index, 4u);
}

TEST(EntityUniformBlocks, EmptyBlocksAreReleasedButOneStaysAndSlotsKeepTheirBlock) {
    Blocks blocks(256);
    std::vector<Blocks::Slot> slots;
    for (int i = 0; i < 62 * 3; ++i)
        slots.push_back(blocks.allocate());
    // Numbering the payloads 1 to 3 lets the release callback show which blocks went and in what
    // order.
    for (std::size_t i = 0; i < blocks.blockCount(); ++i)
        blocks.block(i).payload = int(i) + 1;
    // Empty the first two blocks; the third keeps one entity.
    for (int i = 0; i < 62 * 3 - 1; ++i)
        blocks.free(slots[i]);

    const glm::mat4 world = glm::translate(glm::mat4(1.0f), {1, 2, 3});
    const Blocks::Slot survivor = slots.back();
    std::vector<int> released;
    blocks.releaseEmptyBlocks([&](int&& payload) { released.push_back(payload); });
    EXPECT_EQ(released, (std::vector<int>{1, 2}));
    ASSERT_EQ(blocks.blockCount(), 1u);
    // The survivor's slot still names its block, which moved to the front.
    EXPECT_EQ(survivor.block, &blocks.block(0));
    EXPECT_EQ(survivor.block->payload, 3);
    blocks.write(survivor, world);
    glm::mat4 read;
    // The survivor was the last slot of its block, index 61, so its matrix lies at byte 61 * 256
    // whatever place the block now has in the list.
    std::memcpy(&read, blocks.block(0).bytes.data() + 61 * 256, sizeof(read));
    EXPECT_EQ(read, world);
    EXPECT_EQ(blocks.block(0).bytes.size(), 16000u);

    // With every block empty, one block is kept for the next entity.
    blocks.free(survivor);
    blocks.releaseEmptyBlocks([&](int&& payload) { released.push_back(payload); });
    EXPECT_EQ(blocks.blockCount(), 1u);
    EXPECT_EQ(released.size(), 2u);

    // Unlike releaseEmptyBlocks, clear gives up the last block too, so payload 3 finally reaches
    // the callback.
    blocks.clear([&](int&& payload) { released.push_back(payload); });
    EXPECT_EQ(blocks.blockCount(), 0u);
    EXPECT_EQ(released.back(), 3);
}

} // namespace

namespace {

// What goes up after some entities moved: each run of written slots, and
// runs with at most two unchanged slots between them as one copy, never the
// whole span from the first to the last written slot.
TEST(EntityUniformBlocks, WrittenSlotsGoUpInRunsJoinedOnlyAcrossSmallGaps) {
    using Range = std::pair<uint64_t, uint64_t>; // offset, size
    struct Case {
        std::vector<uint32_t> written;
        std::vector<Range> uploaded;
    };
    constexpr uint64_t kStride = 64;
    const std::vector<Case> cases = {
        {{}, {}},
        {{5}, {{5 * kStride, kStride}}},
        {{0, 249}, {{0, kStride}, {249 * kStride, kStride}}},
        {{0, 1, 2}, {{0, 3 * kStride}}},
        {{3, 5}, {{3 * kStride, 3 * kStride}}},
        {{3, 6}, {{3 * kStride, 4 * kStride}}},
        {{3, 7}, {{3 * kStride, kStride}, {7 * kStride, kStride}}},
        {{10, 12, 14, 100}, {{10 * kStride, 5 * kStride}, {100 * kStride, kStride}}},
    };
    for (const Case& c : cases) {
        Blocks blocks(16);
        ASSERT_EQ(blocks.slotsPerBlock(), 250u);
        std::vector<Blocks::Slot> slots;
        for (uint32_t i = 0; i < blocks.slotsPerBlock(); ++i)
            slots.push_back(blocks.allocate());
        Blocks::Block& block = blocks.block(0);
        for (uint32_t index : c.written)
            blocks.write(slots[index], glm::translate(glm::mat4(1.0f), glm::vec3(float(index) + 1.0f)));
        std::vector<Range> uploaded;
        blocks.forEachDirtyRange(
            block, [&](uint64_t offset, uint64_t size) { uploaded.emplace_back(offset, size); });
        EXPECT_EQ(uploaded, c.uploaded)
            << "first written slot " << (c.written.empty() ? -1 : int(c.written[0]));
        block.markClean();
        uploaded.clear();
        blocks.forEachDirtyRange(
            block, [&](uint64_t offset, uint64_t size) { uploaded.emplace_back(offset, size); });
        EXPECT_TRUE(uploaded.empty()) << "nothing is left after the upload";
    }
}

} // namespace
