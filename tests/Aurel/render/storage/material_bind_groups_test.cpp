/*
 * Checks how a program's descriptor sets and a material's entries become bind group plans, for one
 * frame slot at a time. The fixture holds a fixed set layout, an initially empty material and the
 * buffers and textures to put in it; each test adds entries and then reads the plans. Whether a
 * resource already has its GPU side is answered by predicates over a set of addresses, so planning
 * needs no device.
 */
#include "Aurel/scene/buffer.h"
#include "Aurel/scene/material.h"
#include "Aurel/render/storage/material_bind_groups.h"
#include "Aurel/scene/texture_2d.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using namespace Aurel::Render;
using Aurel::UniformBlockKind;
using TarnGpu::ResourceBindingType;

// The block's offset and size matter beyond the layout: the offset is added to the bound buffer
// offset and the size becomes the bound range.
Aurel::ShaderResourceBinding uniformBlock(uint32_t binding, UniformBlockKind kind, uint32_t offset = 0,
                                          uint32_t size = 64,
                                          ResourceBindingType type = ResourceBindingType::UniformBuffer) {
    return {.binding = binding, .type = type, .blockKind = kind, .block = {.offset = offset, .size = size}};
}

// Leaves blockKind at its default, since a sampler has no uniform block.
Aurel::ShaderResourceBinding sampler(uint32_t binding) {
    return {.binding = binding, .type = ResourceBindingType::CombinedImageSampler};
}

class MaterialBindGroupsTest : public ::testing::Test {
protected:
    MaterialBindGroupsTest() {
        perSlot.memoryUsage.set(TarnGpu::MemoryUsage::CpuToGpu);
        perSlot.usage.set(TarnGpu::BufferUsageFlags(TarnGpu::BufferUsageFlagBits::UniformBufferBit) |
                          TarnGpu::BufferUsageFlagBits::TransferDstBit);
        perSlot.size.set(256);
        deviceLocal.size.set(512);
        // Host visibility follows from the memory usage and decides whether a buffer has one copy
        // per frame slot, so the offset checks below rest on these two expectations.
        EXPECT_TRUE(perSlot.hostVisible.get());
        EXPECT_FALSE(deviceLocal.hostVisible.get());
    }

    // Plans into a fresh vector on each call, so a test can change the material or the unbuilt set
    // and plan again without leftovers.
    std::vector<MaterialBindGroupPlan> plan(uint32_t frameSlot) {
        std::vector<MaterialBindGroupPlan> plans;
        // Resources are compared by address as void pointers. A Texture2D put in the set is
        // therefore found through its Texture reference only while that base starts at the same
        // address.
        auto hasBuffer = [&](const Aurel::Buffer& b) { return !unbuilt.contains(&b); };
        auto hasTexture = [&](const Aurel::Texture& t) { return !unbuilt.contains(&t); };
        planMaterialBindGroups(sets, material, frameSlot, {hasBuffer, hasTexture}, plans);
        return plans;
    }

    // Sets 0 and 1 yield no plan, so plan indices differ from set numbers: plans[0] is set 3,
    // plans[1] is set 4 and plans[2] is set 5. Adding a set here shifts the indices the tests use.
    std::vector<Aurel::ShaderDescriptorSet> sets = {
        // What the algorithm binds itself.
        {.set = 0, .bindings = {uniformBlock(0, UniformBlockKind::Camera)}},
        {.set = 1,
         .bindings = {uniformBlock(0, UniformBlockKind::Entity, 0, 64,
                                   ResourceBindingType::DynamicUniformBuffer),
                      uniformBlock(1, UniformBlockKind::Lights, 0, 656)}},
        // The material's.
        {.set = 3,
         .bindings = {uniformBlock(0, UniformBlockKind::Material, 16, 48),
                      uniformBlock(1, UniformBlockKind::Plain),
                      uniformBlock(2, UniformBlockKind::Plain, 0, 16, ResourceBindingType::StorageBuffer),
                      uniformBlock(3, UniformBlockKind::Plain, 0, 32),
                      uniformBlock(4, UniformBlockKind::Camera)}},
        {.set = 4, .bindings = {sampler(0), sampler(1)}},
        // A material block the material provides nothing for.
        {.set = 5, .bindings = {uniformBlock(0, UniformBlockKind::Material)}},
    };
    Aurel::Material material;
    Aurel::Buffer perSlot, deviceLocal, notBuilt;
    Aurel::Texture2D base, other, fallback;
    std::set<const void*> unbuilt{&notBuilt};
};

TEST_F(MaterialBindGroupsTest, OnlySetsWithMaterialOrPlainBindingsGetABindGroup) {
    const auto plans = plan(0);
    // Fatal on purpose, because the lines after it index the vector.
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].set, 3u);
    EXPECT_EQ(plans[1].set, 4u);
    EXPECT_EQ(plans[2].set, 5u);
    // Its binding found no entry; the set still gets its (empty) group.
    EXPECT_TRUE(plans[2].bindings.empty());
}

TEST_F(MaterialBindGroupsTest, UniformBuffersBindTheBlockAtTheEntryAndFrameSlotOffset) {
    material.setUniformBuffer(3, 0, &perSlot, 8);
    material.setUniformBuffer(3, 3, &deviceLocal, 4);
    material.setUniformBuffer(3, 2, &deviceLocal); // a storage buffer: not the material's to bind
    material.setUniformBuffer(3, 4, &deviceLocal); // a camera block: the algorithm's
    material.setUniformBuffer(5, 0, &notBuilt);    // no GPU buffer yet
    material.setUniformBuffer(4, 3, &deviceLocal); // a binding the program does not have

    // For perSlot the bound offset is 8 + 16 + 0 = 24 in slot 0 and 8 + 16 + 256 = 280 in slot 1,
    // where 256 is the buffer's size.
    for (uint32_t slot : {0u, 1u}) {
        SCOPED_TRACE(slot);
        const auto plans = plan(slot);
        ASSERT_EQ(plans.size(), 3u);
        const auto& bindings = plans[0].bindings;
        // Of the five bindings in set 3 only 0 and 3 remain: 1 has no entry in the material, 2 is
        // a storage buffer and 4 is a camera block.
        ASSERT_EQ(bindings.size(), 2u);
        EXPECT_EQ(bindings[0].binding, 0u);
        EXPECT_EQ(bindings[0].type, ResourceBindingType::UniformBuffer);
        EXPECT_EQ(bindings[0].buffer, &perSlot);
        // entry offset + block offset + the slot's copy of a host-visible buffer
        EXPECT_EQ(bindings[0].offset, 8u + 16u + slot * 256u);
        EXPECT_EQ(bindings[0].range, 48u);
        EXPECT_EQ(bindings[1].binding, 3u);
        EXPECT_EQ(bindings[1].buffer, &deviceLocal);
        // A buffer that is not host visible has a single copy, so the offset stays 4 + 0 in both
        // slots.
        EXPECT_EQ(bindings[1].offset, 4u);
        EXPECT_EQ(bindings[1].range, 32u);
        // The entry for set 4 names binding 3, which that set lacks, and the one for set 5 names a
        // buffer that is not built.
        EXPECT_TRUE(plans[1].bindings.empty());
        EXPECT_TRUE(plans[2].bindings.empty());
    }
}

TEST_F(MaterialBindGroupsTest, TexturesMatchSetAndBindingAndFallBackToTheBindingAlone) {
    // Added first and for the same binding number as base, so a lookup by binding alone would pick
    // this one.
    material.setTexture(2, 0, &other);
    material.setTexture(4, 0, &base);
    // No set 9 exists; the entry can only be reached by its binding number, which set 4 binding 1
    // does for want of an exact match.
    material.setTexture(9, 1, &fallback);
    const auto plans = plan(0);
    const auto& bindings = plans[1].bindings;
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_EQ(bindings[0].binding, 0u);
    EXPECT_EQ(bindings[0].type, ResourceBindingType::CombinedImageSampler);
    // The entry of the set itself wins over an earlier one of another set.
    EXPECT_EQ(bindings[0].texture, &base);
    EXPECT_EQ(bindings[1].binding, 1u);
    EXPECT_EQ(bindings[1].texture, &fallback);

    // A texture without its GPU side yet is left out until it has one.
    unbuilt.insert(&fallback);
    // Only binding 0 with base is left, and the set keeps its plan.
    EXPECT_EQ(plan(0)[1].bindings.size(), 1u);
}

} // namespace
