/*
 * Tests the memory allocator on two levels. The choice of memory type and the rounding of flush
 * ranges are static functions, fed with made-up memory properties and plain numbers. The remaining
 * tests create buffers on a real device and look at the resulting allocations: which memory block
 * they share, their offsets, the map counts and what is left after freeing. Each buffer made
 * through the fixture has to be destroyed by its test, because TearDown expects the allocation
 * count to be back at zero.
 */
#include "TarnGpu/vulkan/vulkan_memory_allocator.h"
#include "gpu_test_support.h"
#include "support/vulkan_validation.h"

#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

using namespace TarnGpu;

namespace {

// The position in the list becomes the memory type index, which is what the expected values and
// type bits below refer to. All types share one heap of 1 GiB.
VkPhysicalDeviceMemoryProperties fakeMemory(std::initializer_list<VkMemoryPropertyFlags> types) {
    VkPhysicalDeviceMemoryProperties properties{};
    properties.memoryHeapCount = 1;
    properties.memoryHeaps[0].size = 1ull << 30;
    for (VkMemoryPropertyFlags flags : types)
        properties.memoryTypes[properties.memoryTypeCount++] = {flags, 0};
    return properties;
}

constexpr VkMemoryPropertyFlags kDevice = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags kHost =
    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags kHostCached = kHost | VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
constexpr VkMemoryPropertyFlags kBar = kDevice | kHost;

} // namespace

TEST(MemoryTypeChoice, FollowsTheUsage) {
    // A typical discrete card: device-local, host, host-cached, and a small
    // device-local host-visible window.
    const auto memory = fakeMemory({kDevice, kHost, kHostCached, kBar});
    // Bit i of typeBits permits memory type i: 0xf permits all four, 0x6 just types 1 and 2, and
    // 0x7 leaves out type 3, the host-visible window on the device.
    struct Case {
        MemoryUsage usage;
        uint32_t typeBits;
        uint32_t expectedFirst;
    } cases[] = {
        {MemoryUsage::GpuOnly, 0xf, 0},
        {MemoryUsage::CpuOnly, 0xf, 1},
        {MemoryUsage::CpuToGpu, 0xf, 3},
        {MemoryUsage::GpuToCpu, 0xf, 2},
        {MemoryUsage::GpuOnly, 0x6, 1},  // only host types allowed: still
                                         // usable
        {MemoryUsage::CpuToGpu, 0x7, 1}, // no BAR: plain host memory
    };
    for (const auto& c : cases) {
        const auto types = VulkanMemoryAllocator::candidateMemoryTypes(memory, c.typeBits, c.usage);
        ASSERT_FALSE(types.empty()) << int(c.usage);
        // The candidates come in order of preference, so the first one is the choice that counts;
        // the others are fallbacks and still have to respect the type bits.
        EXPECT_EQ(types.front(), c.expectedFirst) << "usage " << int(c.usage) << " bits " << c.typeBits;
        for (uint32_t type : types)
            EXPECT_TRUE(c.typeBits & (1u << type)) << "a type outside the resource's bits was offered";
    }
    EXPECT_TRUE(VulkanMemoryAllocator::candidateMemoryTypes(memory, 0x1, MemoryUsage::CpuOnly).empty())
        << "device-only memory can never be mapped";
}

TEST(MemoryTypeChoice, AtomAlignedRangesStayInsideTheMemory) {
    // Vulkan wants flushed ranges in multiples of the non-coherent atom size. The start is rounded
    // down and the end up: offset 60 with size 10 ends at 70, so with an atom of 64 the range
    // becomes 0 to 128. Offset 70 with size 10 lies within one atom and gives 64 to 128.
    struct Case {
        uint64_t offset, size, atom, memorySize, expectedOffset, expectedSize;
    } cases[] = {
        {0, 10, 64, 4096, 0, 64},        {70, 10, 64, 4096, 64, 64},      {60, 10, 64, 4096, 0, 128},
        {4000, 96, 64, 4096, 3968, 128}, {4090, 6, 256, 4096, 3840, 256}, // rounded-up end clamped to the
                                                                          // memory size
    };
    for (const auto& c : cases) {
        const auto [offset, size] =
            VulkanMemoryAllocator::atomAlignedRange(c.offset, c.size, c.atom, c.memorySize);
        EXPECT_EQ(offset, c.expectedOffset) << c.offset << "+" << c.size;
        EXPECT_EQ(size, c.expectedSize) << c.offset << "+" << c.size;
    }
}

class VulkanMemoryAllocatorTest : public testing_support::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        if (HasFatalFailure())
            return;
        allocator = std::make_unique<VulkanMemoryAllocator>(
            VulkanMemoryAllocator::Options{physicalDevice, device, 0, kBlockSize});
    }
    // The allocator is null if SetUp stopped early or if the test released it itself. It has to go
    // before the base class tears down, since it still holds memory of that device.
    void TearDown() override {
        if (allocator) {
            EXPECT_EQ(allocator->allocationCount(), 0u) << "the test leaked allocations";
        }
        allocator.reset();
        VulkanTest::TearDown();
    }

    // Plain handles without a destructor; leaving the scope frees nothing, so each one needs a
    // call to destroy.
    struct TestBuffer {
        VkBuffer buffer = VK_NULL_HANDLE;
        MemoryAllocation* allocation = nullptr;
    };

    TestBuffer createBuffer(uint64_t size, MemoryUsage usage, bool dedicated = false) {
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = size;
        info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                     VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
        TestBuffer buffer;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failure the test goes on with whatever handles were filled in.
        EXPECT_EQ(allocator->createBuffer(info, usage, dedicated, &buffer.buffer, &buffer.allocation),
                  VK_SUCCESS);
        return buffer;
    }

    void destroy(TestBuffer& buffer) { allocator->destroyBuffer(buffer.buffer, buffer.allocation); }

    // Blocks of 1 MiB are small enough for a test to reach the limit for dedicated memory with a
    // single buffer.
    static constexpr uint64_t kBlockSize = 1 << 20;
    std::unique_ptr<VulkanMemoryAllocator> allocator;
};

TEST_F(VulkanMemoryAllocatorTest, SmallBuffersShareABlockAtAlignedOffsets) {
    std::vector<TestBuffer> buffers;
    // Sizes from 100 to 115 bytes are mostly not multiples of the alignment, so simply placing the
    // buffers end to end would fail the offset check.
    for (int i = 0; i < 16; ++i)
        buffers.push_back(createBuffer(100 + i, MemoryUsage::CpuToGpu));
    EXPECT_EQ(allocator->blockCount(), 1u);
    VkMemoryRequirements requirements{};
    // Asking one buffer is enough: Vulkan gives buffers with the same usage and flags the same
    // alignment.
    vkGetBufferMemoryRequirements(device, buffers[0].buffer, &requirements);
    for (size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(buffers[i].allocation->offset % requirements.alignment, 0u);
        EXPECT_EQ(buffers[i].allocation->memory, buffers[0].allocation->memory);
        for (size_t j = i + 1; j < buffers.size(); ++j) {
            const auto* a = buffers[i].allocation;
            const auto* b = buffers[j].allocation;
            // Two ranges are apart if either one ends at or before the start of the other. Ranges
            // that merely touch are allowed.
            EXPECT_TRUE(a->offset + a->size <= b->offset || b->offset + b->size <= a->offset)
                << "buffers " << i << " and " << j << " overlap";
        }
    }
    for (auto& buffer : buffers)
        destroy(buffer);
}

TEST_F(VulkanMemoryAllocatorTest, FreedRangeIsReused) {
    auto a = createBuffer(4096, MemoryUsage::GpuOnly);
    // The second buffer keeps the block in use while the first is freed, so the third must be
    // placed in the gap and not in a new block.
    auto b = createBuffer(4096, MemoryUsage::GpuOnly);
    const VkDeviceMemory memory = a.allocation->memory;
    const uint64_t offset = a.allocation->offset;
    destroy(a);
    auto c = createBuffer(4096, MemoryUsage::GpuOnly);
    EXPECT_EQ(c.allocation->memory, memory);
    EXPECT_EQ(c.allocation->offset, offset);
    destroy(b);
    destroy(c);
}

TEST_F(VulkanMemoryAllocatorTest, LargeAndRequestedResourcesGetDedicatedMemory) {
    // A request as large as a whole block no longer goes into one. A null block pointer marks
    // dedicated memory, which starts at offset 0.
    auto large = createBuffer(kBlockSize, MemoryUsage::GpuOnly);
    EXPECT_EQ(large.allocation->block, nullptr);
    EXPECT_EQ(large.allocation->offset, 0u);
    auto requested = createBuffer(256, MemoryUsage::GpuOnly, /*dedicated=*/true);
    EXPECT_EQ(requested.allocation->block, nullptr);
    EXPECT_NE(requested.allocation->memory, large.allocation->memory);
    auto small = createBuffer(256, MemoryUsage::GpuOnly);
    EXPECT_NE(small.allocation->block, nullptr);
    destroy(large);
    destroy(requested);
    destroy(small);
}

TEST_F(VulkanMemoryAllocatorTest, MappedMemoryRoundTripsThroughTheGpu) {
    constexpr uint64_t size = 64 * 1024;
    auto upload = createBuffer(size, MemoryUsage::CpuToGpu);
    auto readback = createBuffer(size, MemoryUsage::GpuToCpu);
    std::vector<uint32_t> pattern(size / 4);
    // Counting upwards makes each word different, so a shifted or partly copied result would not
    // match.
    std::iota(pattern.begin(), pattern.end(), 0xC0FFEE00u);

    void* mapped = nullptr;
    ASSERT_EQ(allocator->map(upload.allocation, &mapped), VK_SUCCESS);
    std::memcpy(mapped, pattern.data(), size);
    // Has to come before the submission: on memory that is not coherent, the GPU would otherwise
    // miss what the CPU wrote. The invalidate further down does the same for the opposite
    // direction.
    ASSERT_EQ(allocator->flush(upload.allocation), VK_SUCCESS);
    allocator->unmap(upload.allocation);

    submitOnce([&](VkCommandBuffer commandBuffer) {
        const VkBufferCopy region{0, 0, size};
        vkCmdCopyBuffer(commandBuffer, upload.buffer, readback.buffer, 1, &region);
    });

    void* result = nullptr;
    ASSERT_EQ(allocator->map(readback.allocation, &result), VK_SUCCESS);
    ASSERT_EQ(allocator->invalidate(readback.allocation), VK_SUCCESS);
    EXPECT_EQ(std::memcmp(result, pattern.data(), size), 0);
    allocator->unmap(readback.allocation);
    destroy(upload);
    destroy(readback);
}

TEST_F(VulkanMemoryAllocatorTest, MappingIsCountedPerAllocationAndBlock) {
    auto a = createBuffer(256, MemoryUsage::CpuOnly);
    auto b = createBuffer(256, MemoryUsage::CpuOnly);
    // The test depends on both buffers sharing one memory object. Vulkan does not allow mapping
    // the same memory twice, so the allocator has to share a single mapping and count its users.
    ASSERT_EQ(a.allocation->memory, b.allocation->memory);
    void* first = nullptr;
    void* second = nullptr;
    void* other = nullptr;
    ASSERT_EQ(allocator->map(a.allocation, &first), VK_SUCCESS);
    ASSERT_EQ(allocator->map(a.allocation, &second), VK_SUCCESS);
    EXPECT_EQ(first, second);
    ASSERT_EQ(allocator->map(b.allocation, &other), VK_SUCCESS);
    // Both pointers come from the same mapping of the block, so they are as far apart as the two
    // offsets.
    EXPECT_EQ(static_cast<char*>(other) - static_cast<char*>(first),
              int64_t(b.allocation->offset) - int64_t(a.allocation->offset));

    allocator->unmap(a.allocation);
    // `a` is still mapped once and `b` too: the memory must still be usable.
    static_cast<char*>(first)[0] = 42;
    static_cast<char*>(other)[0] = 43;
    allocator->unmap(a.allocation);
    // The count for the first buffer goes 2, 1, 0 and must stay at 0 here. If the extra call were
    // passed on to the block, it would take away the second buffer's mapping and the write below
    // would hit unmapped memory.
    allocator->unmap(a.allocation); // one unmap too many is ignored
    EXPECT_EQ(a.allocation->mapCount, 0u);
    static_cast<char*>(other)[1] = 44; // b keeps the block mapped
    allocator->unmap(b.allocation);
    // Destroying a still-mapped allocation unmaps it.
    ASSERT_EQ(allocator->map(a.allocation, &first), VK_SUCCESS);
    destroy(a);
    destroy(b);
}

TEST_F(VulkanMemoryAllocatorTest, RandomAllocateFreeSequenceKeepsRangesApart) {
    // A fixed seed repeats the sequence from run to run, so a failing step can be looked at again.
    std::mt19937 random(7);
    std::vector<TestBuffer> live;
    for (int step = 0; step < 300; ++step) {
        // About one step in three frees a random buffer, so the number of live ones grows while
        // gaps of many sizes appear between them.
        if (!live.empty() && random() % 3 == 0) {
            const size_t index = random() % live.size();
            destroy(live[index]);
            live.erase(live.begin() + index);
            continue;
        }
        live.push_back(createBuffer(16 + random() % 20000, MemoryUsage(1 + random() % 4)));
        ASSERT_NE(live.back().allocation, nullptr);
        // Comparing just the newest buffer with the older ones is enough, because the older pairs
        // were compared when they were created and ranges do not move. Offsets can be compared
        // only within the same memory object.
        for (size_t i = 0; i + 1 < live.size(); ++i) {
            const auto* a = live[i].allocation;
            const auto* b = live.back().allocation;
            if (a->memory != b->memory)
                continue;
            ASSERT_TRUE(a->offset + a->size <= b->offset || b->offset + b->size <= a->offset)
                << "overlap at step " << step;
        }
    }
    EXPECT_EQ(allocator->allocationCount(), live.size());
    for (auto& buffer : live)
        destroy(buffer);
    EXPECT_LE(allocator->blockCount(), 4u) << "empty blocks beyond one per type must be released";
}

TEST_F(VulkanMemoryAllocatorTest, DestroyingWithLiveAllocationsReportsTheLeakAndFreesThem) {
    gpu_test::LogCapture::instance().take();
    VkBuffer leaked = VK_NULL_HANDLE;
    {
        auto buffer = createBuffer(512, MemoryUsage::GpuOnly);
        // Saves the raw buffer handle, as the struct that holds it disappears with the scope while
        // the allocation stays live.
        leaked = buffer.buffer;
    }
    // Frees the leaked memory and also leaves the pointer null, so TearDown skips its leak check.
    // The Vulkan buffer itself is not released by this and is destroyed by hand on the next line.
    allocator.reset();
    vkDestroyBuffer(device, leaked, nullptr);
    EXPECT_EQ(gpu_test::LogCapture::instance().count(spdlog::level::err, "1 live allocations"), 1u);
    gpu_test::LogCapture::instance().take();
}
