/*
 * Checks the property rules of Aurel::Buffer and its preset kinds on the CPU alone, with no
 * device. The tests assign properties and then read what follows from them: the derived host
 * visibility, the size raised by longer data, and the changed signal, which they count through a
 * connected lambda. The rest covers limits on assignment, where a misplaced mapper only logs a
 * warning while a fixed property throws.
 */
#include "Aurel/scene/buffer.h"
#include "Aurel/scene/preset_buffer.h"
#include "TarnFoundation/log_capture.h"

#include <gtest/gtest.h>

namespace {

using TarnGpu::BufferUsageFlagBits;
using TarnGpu::BufferUsageFlags;
using TarnGpu::MemoryUsage;

std::vector<std::byte> bytes(size_t count) {
    return std::vector<std::byte>(count, std::byte{7});
}

TEST(Buffer, HostVisibleFollowsMemoryUsageAndTransferUsage) {
    struct Case {
        MemoryUsage memoryUsage;
        BufferUsageFlags usage;
        bool hostVisible;
    };
    // Host visibility needs both halves: CpuOnly, CpuToGpu or GpuToCpu memory, and a transfer bit
    // in the usage. CpuToGpu with only the uniform bit fails on the second, GpuOnly with a
    // transfer bit on the first.
    const Case cases[] = {
        {MemoryUsage::CpuOnly, BufferUsageFlagBits::TransferSrcBit, true},
        {MemoryUsage::CpuToGpu, BufferUsageFlagBits::TransferDstBit, true},
        {MemoryUsage::GpuToCpu, BufferUsageFlagBits::TransferDstBit | BufferUsageFlagBits::UniformBufferBit,
         true},
        {MemoryUsage::CpuToGpu, BufferUsageFlagBits::UniformBufferBit, false},
        {MemoryUsage::GpuOnly, BufferUsageFlagBits::TransferDstBit, false},
        {MemoryUsage::Unknown, BufferUsageFlagBits::TransferSrcBit, false},
        {MemoryUsage::CpuCopy, BufferUsageFlagBits::TransferSrcBit, false},
    };
    for (const Case& c : cases) {
        Aurel::Buffer buffer;
        buffer.memoryUsage = c.memoryUsage;
        buffer.usage = c.usage;
        EXPECT_EQ(buffer.hostVisible.get(), c.hostVisible)
            << "memory usage " << uint32_t(c.memoryUsage) << ", usage " << c.usage.toInt();
    }
}

TEST(Buffer, LongerDataRaisesSizeAndShorterDataKeepsIt) {
    Aurel::Buffer buffer(bytes(16));
    EXPECT_EQ(buffer.size.get(), 16u);
    int changes = 0;
    buffer.changed.connect([&](Aurel::Buffer*) { ++changes; });
    buffer.data = bytes(8);
    // Eight bytes fit in the 16 already there, so only the data changes and one signal is counted.
    EXPECT_EQ(buffer.size.get(), 16u);
    EXPECT_EQ(changes, 1);
    buffer.data = bytes(64);
    EXPECT_EQ(buffer.size.get(), 64u);
    // Only a lower bound, because the longer data also raises the size and that may signal
    // separately.
    EXPECT_GE(changes, 2);
}

TEST(Buffer, EveryDescribingPropertyReportsAChange) {
    Aurel::Buffer buffer;
    int changes = 0;
    buffer.changed.connect([&](Aurel::Buffer*) { ++changes; });
    buffer.memoryUsage = MemoryUsage::CpuToGpu;
    buffer.usage = BufferUsageFlagBits::TransferDstBit;
    buffer.size = 4;
    // Set after memory usage and usage, which by now make the buffer host visible, so the mapper
    // belongs here.
    buffer.dataGenerator = Aurel::Buffer::Mapper([](void*) {});
    buffer.externalMemory = true;
    EXPECT_EQ(changes, 5);
    buffer.externalMemory = true; // equal: nothing
    EXPECT_EQ(changes, 5);
}

TEST(Buffer, EachNewMapperIsAChangeAndACopyIsNot) {
    Aurel::Buffer buffer;
    buffer.memoryUsage = MemoryUsage::CpuToGpu;
    buffer.usage = BufferUsageFlagBits::TransferDstBit;
    int changes = 0;
    buffer.changed.connect([&](Aurel::Buffer*) { ++changes; });
    const auto fill = [](void* mapped) { *static_cast<uint8_t*>(mapped) = 42; };
    buffer.dataGenerator = Aurel::Buffer::Mapper(fill);
    // A copy of the stored mapper compares equal to it, so assigning it back is no change.
    // Wrapping the same lambda again below makes a new mapper and does signal, which takes the
    // count from 1 to 2.
    const Aurel::Buffer::Mapper copy = buffer.dataGenerator.get();
    buffer.dataGenerator = copy;
    EXPECT_EQ(changes, 1);
    buffer.dataGenerator = Aurel::Buffer::Mapper(fill);
    EXPECT_EQ(changes, 2);

    uint8_t mapped = 0;
    buffer.dataGenerator.get()(&mapped);
    EXPECT_EQ(mapped, 42);
}

TEST(Buffer, MapperOnABufferThatIsNotHostVisibleIsWarnedAboutAndKept) {
    // Must exist before the assignment below to catch its warning.
    LogCapture log;
    Aurel::UniformBuffer buffer;
    EXPECT_FALSE(buffer.hostVisible.get());
    buffer.dataGenerator = Aurel::Buffer::Mapper([](void*) {});
    EXPECT_NE(log.text().find("Setting Mapper should only be done on a host visible buffer"),
              std::string::npos);
    // The warning does not reject the value: the mapper is stored and can be read back.
    EXPECT_TRUE(bool(buffer.dataGenerator.get()));
}

TEST(PresetBuffer, UsageAndMemoryUsageAreFixed) {
    Aurel::VertexBuffer vertices(bytes(12));
    EXPECT_EQ(vertices.memoryUsage.get(), MemoryUsage::GpuOnly);
    EXPECT_EQ(vertices.usage.get(),
              BufferUsageFlagBits::TransferDstBit | BufferUsageFlagBits::VertexBufferBit);
    EXPECT_EQ(vertices.size.get(), 12u);
    // The assignment compiles, since a preset has the same properties as a plain buffer, and is
    // refused only at run time by the exception.
    EXPECT_THROW(vertices.usage = BufferUsageFlagBits::TransferSrcBit, TarnBindings::ReadOnlyProperty);
    EXPECT_THROW(vertices.memoryUsage = MemoryUsage::CpuToGpu, TarnBindings::ReadOnlyProperty);

    Aurel::IndexBuffer indices;
    EXPECT_EQ(indices.usage.get(), BufferUsageFlagBits::TransferDstBit | BufferUsageFlagBits::IndexBufferBit);
    Aurel::UniformBuffer uniforms;
    EXPECT_EQ(uniforms.usage.get(),
              BufferUsageFlagBits::TransferDstBit | BufferUsageFlagBits::UniformBufferBit);
}

TEST(Buffer, ExternalMemoryHandleIsReadOnlyForUsers) {
    Aurel::Buffer buffer;
    EXPECT_THROW(buffer.externalMemoryHandle = 5, TarnBindings::ReadOnlyProperty);
    // The setter is the way past the read-only property, and the value it stores is then visible
    // through the property.
    buffer.setExternalMemoryHandle(5);
    EXPECT_EQ(buffer.externalMemoryHandle.get(), 5);
}

} // namespace
