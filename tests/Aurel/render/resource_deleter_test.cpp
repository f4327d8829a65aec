#include "Aurel/render/resource_deleter.h"
#include "TarnGpu/device.h"
#include "gpu_test_support.h"

namespace {

using Aurel::Render::ResourceDeleter;

class ResourceDeleterTest : public gpu_test::GpuTest {
protected:
    size_t liveAllocations() const { return vulkanDevice()->allocator->allocationCount(); }

    TarnGpu::Buffer makeBuffer() {
        return device.createBuffer({.size = 256,
                                    .usage = TarnGpu::BufferUsageFlagBits::TransferDstBit,
                                    .memoryUsage = TarnGpu::MemoryUsage::GpuOnly});
    }
};

// The renderer's order: preparing slot s waits for its fence and releases the
// slot, then the frame records (and may give up what it records with), then
// it is submitted. What was given up stays usable until the frame is over,
// and its memory stays until the GPU is done with the frame.
TEST_F(ResourceDeleterTest, AnObjectOutlivesTheFrameThatGaveItUpAndTheGpuWork) {
    ResourceDeleter deleter;
    const size_t before = liveAllocations();
    TarnGpu::Fence frameFence = device.createFence();
    deleter.releaseFrameSlot(0);

    TarnGpu::Buffer buffer = makeBuffer();
    const TarnGpu::Handle<TarnGpu::Buffer_t> handle = buffer;
    TarnGpu::CommandRecorder recorder = device.createCommandRecorder();
    deleter.deleteLater(std::move(buffer));
    EXPECT_NE(manager()->getBuffer(handle), nullptr) << "the frame still records with it";
    recorder.clearBuffer({.dstBuffer = handle, .byteSize = 256, .clearValue = 0});
    TarnGpu::CommandBuffer commands = recorder.finish();
    ASSERT_EQ(queue.submit({.commandBuffers = {commands}, .signalFence = frameFence}),
              TarnGpu::GpuResult::Success);
    deleter.deleteLater(std::move(commands));

    deleter.releaseFrameSlot(1);
    EXPECT_EQ(deleter.pendingCount(), 0u);
    EXPECT_EQ(manager()->getBuffer(handle), nullptr);
    EXPECT_EQ(liveAllocations(), before + 1) << "the GPU may still be clearing it";

    frameFence.wait();
    EXPECT_EQ(liveAllocations(), before);
}

TEST_F(ResourceDeleterTest, InvalidObjectsAreIgnoredAndShutdownHandsEverythingOver) {
    ResourceDeleter deleter;
    const size_t before = liveAllocations();
    auto texture = device.createTexture({.format = TarnGpu::Format::R8G8B8A8_UNORM,
                                         .extent = {4, 4, 1},
                                         .usage = TarnGpu::TextureUsageFlagBits::SampledBit});
    auto view = texture.createView();
    ASSERT_TRUE(view.isValid());
    const auto viewHandle = view.handle();
    deleter.deleteLater(std::move(view));
    deleter.deleteLater(std::move(texture));
    deleter.deleteLater(makeBuffer());
    deleter.deleteLater(TarnGpu::Buffer{}); // nothing to keep
    EXPECT_EQ(deleter.pendingCount(), 3u);

    deleter.destroyEverything();
    EXPECT_EQ(manager()->getTextureView(viewHandle), nullptr);
    EXPECT_EQ(liveAllocations(), before) << "nothing was in flight";
}

} // namespace
