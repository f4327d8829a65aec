#include "Aurel/gui/render/resource_deleter.h"
#include "TarnGpu/device.h"
#include "gpu_test_support.h"
#include "named_log_capture.h"

namespace {

using Aurel::Render::ResourceDeleter;

class ResourceDeleterTest : public gpu_test::GpuTest {
protected:
    size_t liveAllocations() const { return vulkanDevice()->allocator->allocationCount(); }

    TarnGpu::Buffer makeBuffer() {
        return device.createBuffer({.size = 256,
                                    .usage = TarnGpu::BufferUsageFlagBits::UniformBufferBit,
                                    .memoryUsage = TarnGpu::MemoryUsage::CpuToGpu});
    }

    aurel_test::NamedLogCapture log{"renderer"};
};

// The renderer's order: preparing slot s releases slot s, then the frame
// records (and may give up objects), then the next slot is prepared.
TEST_F(ResourceDeleterTest, ObjectLivesUntilBothSlotsHavePassed) {
    ResourceDeleter deleter;
    const size_t before = liveAllocations();
    deleter.releaseFrameSlot(0); // slot 0 prepared
    {
        auto buffer = makeBuffer();
        ASSERT_TRUE(buffer.isValid());
        deleter.deleteLater(std::move(buffer));
    }
    EXPECT_EQ(liveAllocations(), before + 1);

    deleter.releaseFrameSlot(1); // slot 1 prepared: slot 0's frame may still run
    EXPECT_EQ(liveAllocations(), before + 1);
    EXPECT_EQ(deleter.pendingCount(), 1u);

    deleter.releaseFrameSlot(0); // slot 0's fence waited on: nothing uses it
    EXPECT_EQ(liveAllocations(), before);
    EXPECT_EQ(deleter.batchCount(), 0u);
    EXPECT_EQ(log.count(spdlog::level::warn, "still potentially referenced"), 0u);
}

// Objects given up in different frames go in different batches, each after
// its own two slots.
TEST_F(ResourceDeleterTest, EachFrameHasItsOwnBatch) {
    ResourceDeleter deleter;
    const size_t before = liveAllocations();
    deleter.releaseFrameSlot(0);
    deleter.deleteLater(makeBuffer());
    deleter.deleteLater(makeBuffer()); // same frame, same batch
    EXPECT_EQ(deleter.batchCount(), 1u);

    deleter.releaseFrameSlot(1);
    deleter.deleteLater(makeBuffer());
    EXPECT_EQ(deleter.batchCount(), 2u);
    EXPECT_EQ(liveAllocations(), before + 3);

    deleter.releaseFrameSlot(0);
    EXPECT_EQ(liveAllocations(), before + 1)
        << "the first frame's pair goes, the second frame's buffer stays";
    deleter.releaseFrameSlot(1);
    EXPECT_EQ(liveAllocations(), before);
    EXPECT_EQ(deleter.batchCount(), 0u);
}

TEST_F(ResourceDeleterTest, MixedKindsAndInvalidObjects) {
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
    deleter.deleteLater(TarnGpu::Buffer{}); // nothing to keep
    EXPECT_EQ(deleter.pendingCount(), 2u);

    deleter.releaseFrameSlot(0);
    EXPECT_NE(manager()->getTextureView(viewHandle), nullptr);
    deleter.releaseFrameSlot(1);
    EXPECT_EQ(manager()->getTextureView(viewHandle), nullptr);
    EXPECT_EQ(liveAllocations(), before);
}

// Shutdown after the device went idle destroys everything without a warning;
// dropping the deleter with batches still referenced is a mistake worth a line.
TEST_F(ResourceDeleterTest, ShutdownAndEarlyDestruction) {
    const size_t before = liveAllocations();
    {
        ResourceDeleter deleter;
        deleter.deleteLater(makeBuffer());
        device.waitUntilIdle();
        deleter.destroyEverything();
        EXPECT_EQ(liveAllocations(), before);
    }
    EXPECT_EQ(log.count(spdlog::level::warn, "still potentially referenced"), 0u);

    {
        ResourceDeleter deleter;
        deleter.deleteLater(makeBuffer());
        deleter.releaseFrameSlot(0);
    }
    EXPECT_EQ(liveAllocations(), before);
    EXPECT_EQ(log.count(spdlog::level::warn,
                        "Deleting resources scheduled in frame 0 which are still potentially referenced"),
              1u);
}

} // namespace
