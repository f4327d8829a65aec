/*
 * Runs SwapchainRenderTarget against a real 128 × 96 window and, separately, checks the choice of
 * present mode from plain lists with no device. The window tests share a fixture that opens the
 * instance, surface and device; each test builds its own target on them, changes it and compares
 * the sizes, handles and image counts it reports. Whether an old swapchain is really gone is asked
 * of the Vulkan resource manager, where a released handle looks up as nullptr. Teardown then
 * checks for validation messages.
 */
#include "Aurel/render/targets/swapchain_render_target.h"
#include "TarnGpu/device.h"
#include "TarnGpu/surface.h"
#include "gpu_test_support.h"
#include "named_log_capture.h"
#include "window_device.h"

#include <stdexcept>

namespace {

using Aurel::SwapchainRenderTarget;
using TarnGpu::PresentMode;

class SwapchainRenderTargetTest : public ::testing::Test, protected gpu_test::WindowDevice {
protected:
    void SetUp() override {
        gpu_test::LogCapture::instance().take();
        if (!openWindowDevice(128, 96))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(device.isValid());
    }

    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp has skipped the test, so the device may never
        // have been opened.
        if (device.isValid())
            device.waitUntilIdle();
        // The device goes before the surface and the instance it was made from. The message check
        // follows all three, so it also covers what their destruction reports.
        device = {};
        surface = {};
        instance = {};
        gpu_test::expectNoValidationMessages();
        gpu_test::LogCapture::instance().take();
    }

    aurel_test::NamedLogCapture log{"swapchain"};
};

TEST_F(SwapchainRenderTargetTest, CreatesImagesAndViewsForTheWindow) {
    SwapchainRenderTarget target(device, adapter, surface);
    target.create(128, 96, 1.0f, 1);
    ASSERT_TRUE(target.swapchain().isValid());
    EXPECT_TRUE(target.lastPresentSucceeded());
    EXPECT_EQ(target.width(), 128u);
    EXPECT_EQ(target.height(), 96u);
    EXPECT_EQ(target.layers(), 1u);
    EXPECT_EQ(target.rotation(), Aurel::RenderTarget::None);
    const auto caps = adapter.surfaceCapabilities(surface);
    EXPECT_GE(target.imageCount(), caps.minImageCount);
    for (uint32_t i = 0; i < target.imageCount(); ++i) {
        EXPECT_TRUE(target.texture(i).isValid());
        EXPECT_TRUE(target.textureView(i).isValid());
    }
    EXPECT_FALSE(target.textureView(target.imageCount()).isValid()) << "past the end";
    EXPECT_TRUE(target.imageAvailable(0).isValid());
    EXPECT_NE(target.imageAvailable(0), target.imageAvailable(1));

    // The handle is saved first because the lookup below needs it after release, and the device is
    // made idle because Vulkan forbids destroying a swapchain whose images are still in use.
    const auto swapchain = target.swapchain().handle();
    device.waitUntilIdle();
    target.release();
    EXPECT_EQ(api.vulkanResourceManager()->getSwapchain(swapchain), nullptr);
    EXPECT_EQ(target.imageCount(), 0u);
}

// Mesa's X11 driver allows one array layer: a stereo swapchain must be refused
// with a clear message, not made invalid.
TEST_F(SwapchainRenderTargetTest, RefusesLayersTheSurfaceCannotHave) {
    // One layer above the reported limit is refused whatever the driver allows: with a limit of 1
    // the test asks for 2.
    const uint32_t maxLayers = adapter.surfaceCapabilities(surface).maxImageArrayLayers;
    SwapchainRenderTarget target(device, adapter, surface);
    EXPECT_THROW(target.create(128, 96, 1.0f, maxLayers + 1), std::runtime_error);
    EXPECT_FALSE(target.swapchain().isValid());
    EXPECT_EQ(target.imageCount(), 0u);
    EXPECT_EQ(log.count(spdlog::level::critical, "swapchain array layers"), 1u);

    // The target is still usable with what the surface allows.
    target.create(128, 96, 1.0f, maxLayers);
    EXPECT_TRUE(target.swapchain().isValid());
}

// The window resized again and again, minimised in between: the swapchain
// follows each size, keeps its images while minimised, and leaves nothing
// behind.
TEST_F(SwapchainRenderTargetTest, FollowsResizesAndSkipsZeroSizes) {
    SwapchainRenderTarget target(device, adapter, surface);
    target.create(128, 96, 1.0f, 1);
    auto previous = target.swapchain().handle();
    for (uint32_t step = 1; step <= 20; ++step) {
        SCOPED_TRACE(step);
        // Width grows from 144 at step 1 to 448 at step 20, so no step repeats a size, while
        // height cycles through 104, 112, 120, 128 and 96.
        const uint32_t width = 128 + 16 * step;
        const uint32_t height = 96 + 8 * (step % 5);
        window->resize(width, height);
        ASSERT_TRUE(target.recreate(width, height, 1.0f, 1));
        EXPECT_EQ(target.width(), width);
        EXPECT_EQ(target.height(), height);
        EXPECT_EQ(api.vulkanResourceManager()->getSwapchain(previous), nullptr) << "old swapchain released";
        previous = target.swapchain().handle();

        // At steps 5, 10, 15 and 20 a zero in both dimensions, then in height alone, must make
        // recreate return false and leave handle and width as they were.
        if (step % 5 == 0) {
            EXPECT_FALSE(target.recreate(0, 0, 1.0f, 1));
            EXPECT_FALSE(target.recreate(width, 0, 1.0f, 1));
            EXPECT_EQ(target.swapchain().handle(), previous) << "minimised: the swapchain stays";
            EXPECT_EQ(target.width(), width);
        }
    }
    device.waitUntilIdle();
    target.release();
    EXPECT_EQ(api.vulkanResourceManager()->getSwapchain(previous), nullptr);
}

PresentMode pickFifo(const std::vector<PresentMode>&) {
    return PresentMode::Fifo;
}

TEST(SwapchainPresentModeTest, DefaultPreferenceAndStereoFallback) {
    struct Case {
        std::vector<PresentMode> supported;
        uint32_t layers;
        PresentMode expected;
    };
    // With one layer the order is Mailbox, Immediate, Fifo. With two layers Mailbox is passed over
    // even where it is supported, so Fifo and Mailbox together give Fifo.
    const Case cases[] = {
        {{PresentMode::Fifo, PresentMode::Immediate, PresentMode::Mailbox}, 1, PresentMode::Mailbox},
        {{PresentMode::Fifo, PresentMode::Immediate}, 1, PresentMode::Immediate},
        {{PresentMode::Fifo}, 1, PresentMode::Fifo},
        {{PresentMode::Fifo, PresentMode::Mailbox}, 2, PresentMode::Fifo},
        {{PresentMode::Fifo, PresentMode::Immediate}, 2, PresentMode::Immediate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwapchainRenderTarget::choosePresentMode(c.supported, c.layers), c.expected);

    SwapchainRenderTarget::setPresentModeSelector(&pickFifo);
    // The selector's answer is taken as it is: Fifo comes back although the list holds only
    // Mailbox.
    EXPECT_EQ(SwapchainRenderTarget::choosePresentMode({PresentMode::Mailbox}, 1), PresentMode::Fifo);
    // The selector is shared by the whole class, so it must be reset here or later tests would
    // also get pickFifo. A null selector brings the default order back.
    SwapchainRenderTarget::setPresentModeSelector(nullptr);
    EXPECT_EQ(SwapchainRenderTarget::choosePresentMode({PresentMode::Mailbox}, 1), PresentMode::Mailbox);
}

} // namespace
