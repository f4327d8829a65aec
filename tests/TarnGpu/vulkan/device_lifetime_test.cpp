// Objects that outlive their device. Deleting them must not reach into the
// device's freed memory allocator or its destroyed VkDevice (this program
// also runs under AddressSanitizer), and the device must say what it left.
#include "gpu_test_support.h"

#include <gtest/gtest.h>

using namespace TarnGpu;
using gpu_test::LogCapture;

namespace {
class DeviceLifetimeTest : public gpu_test::GpuTest {};
} // namespace

TEST_F(DeviceLifetimeTest, ABufferTextureAndFenceDeletedAfterTheirDeviceOnlyReleaseTheirHandles) {
    Buffer buffer = device.createBuffer(
        {.size = 1024, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::CpuToGpu});
    Texture texture = device.createTexture(
        {.extent = {16, 16, 1},
         .usage = TextureUsageFlagBits::SampledBit | TextureUsageFlagBits::TransferDstBit});
    Fence fence = device.createFence({.createSignalled = true});
    ASSERT_TRUE(buffer.isValid());
    ASSERT_TRUE(texture.isValid());
    ASSERT_TRUE(fence.isValid());
    ASSERT_NE(buffer.map(), nullptr); // left mapped on purpose
    // Drains the messages logged so far, so the exact counts below see just what the two rounds of
    // deletion write.
    LogCapture::instance().take();

    // The device goes first while three children are still live. Each kind is counted separately,
    // so one warning per kind with the number 1 is expected, not a single total of 3.
    device = {};
    for (const char* kind : {"buffer(s)", "texture(s)", "fence(s)"})
        EXPECT_EQ(LogCapture::instance().count(
                      spdlog::level::warn, std::string("Deleting a device that still has 1 live ") + kind),
                  1u)
            << kind;

    // A plain copy of the handle is taken while the owner still holds it. Once the owner is
    // emptied on the next line, nothing else could name the slot for the lookup further down.
    const Handle<Buffer_t> bufferHandle = buffer;
    buffer = {};
    texture = {};
    fence = {};
    for (const char* kind : {"A buffer", "A texture", "A fence"})
        EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn,
                                               std::string(kind) + " was deleted after its device"),
                  1u)
            << kind;
    EXPECT_EQ(manager()->getBuffer(bufferHandle), nullptr) << "the handle slot is released";
    LogCapture::instance().take();
}

TEST_F(DeviceLifetimeTest, ADeviceDeletedWithNothingLeftSaysNothing) {
    {
        // The scope ends before the device is dropped, so the buffer is deleted in the regular
        // order and the device has no live child to count.
        Buffer buffer = device.createBuffer(
            {.size = 64, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuOnly});
    }
    LogCapture::instance().take();
    device = {};
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn, "Deleting a device"), 0u);
}
