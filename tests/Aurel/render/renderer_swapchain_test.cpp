#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/targets/swapchain_manager.h"
#include "Aurel/render/targets/swapchain_render_target.h"
#include "TarnGpu/surface.h"
#include "gpu_test_support.h"
#include "renderer_fixture.h"
#include "triangle_algorithm.h"
#include "window_device.h"

#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

// The frame loop presenting to an X window: frames, resizes, a minimised
// window, and nothing left behind.
class RendererSwapchainTest : public ::testing::Test, protected gpu_test::WindowDevice {
protected:
    void SetUp() override {
        // Discards messages captured so far, so they are not put down to this test.
        gpu_test::LogCapture::instance().take();
        // GoogleTest still calls TearDown after a skip, which is why TearDown copes with a null
        // engine and checks that the device is valid.
        if (!openWindowDevice(128, 96))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(device.isValid());
        // Matches the size the window was opened with; the watcher's own default is 64 by 64.
        watcher->w = 128;
        watcher->h = 96;
        engine = std::make_unique<Aurel::AspectEngine>();
        aspect = engine->registerAspect(
            std::make_unique<Aurel::RenderAspect>(Aurel::RenderDeviceDescription{adapter, &device}));
        engine->setRootEntity(std::make_unique<Aurel::Entity>());
    }

    void TearDown() override {
        engine.reset();
        if (device.isValid()) {
            device.waitUntilIdle();
            EXPECT_EQ(api.vulkanResourceManager()->liveObjectCounts().madeOnDevices(),
                      TarnGpu::VulkanResourceManager::LiveObjectCounts{})
                << "GPU objects left behind";
            EXPECT_EQ(api.vulkanResourceManager()->getDevice(device.handle())->allocator->allocationCount(),
                      0u);
        }
        device = {};
        surface = {};
        instance = {};
        gpu_test::expectNoValidationMessages();
        gpu_test::LogCapture::instance().take();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->processFrame();
    }

    // A test algorithm clearing to red, drawing into the window's swapchain,
    // with the engine running.
    aurel_test::TriangleAlgorithm* installOnTheWindow() {
        auto owned = std::make_unique<aurel_test::TriangleAlgorithm>();
        aurel_test::TriangleAlgorithm* algorithm = owned.get();
        algorithm->clearColor = {1.0f, 0.0f, 0.0f, 1.0f};
        algorithm->renderTargets.set({Aurel::RenderTargetRef{.type = Aurel::RenderTargetRef::Surface,
                                                             .surface = surface.handle(),
                                                             .extentWatcher = watcher,
                                                             .layers = 1}});
        aspect->setRenderAlgorithm(std::move(owned));
        engine->running.set(true);
        return algorithm;
    }

    // Looked up anew at each use and null while there is no target. The test describes a single
    // surface, so the first target is the one it means.
    Aurel::SwapchainRenderTarget* target() const {
        const auto& targets = aspect->renderer().swapchainManager().targets();
        return targets.empty() ? nullptr : targets.front().get();
    }

    std::shared_ptr<aurel_test::TestExtentWatcher> watcher =
        std::make_shared<aurel_test::TestExtentWatcher>();
    std::unique_ptr<Aurel::AspectEngine> engine;
    Aurel::RenderAspect* aspect = nullptr;
};

TEST_F(RendererSwapchainTest, PresentsResizesAndSurvivesMinimising) {
    aurel_test::TriangleAlgorithm* algorithm = installOnTheWindow();
    ASSERT_NE(target(), nullptr);

    frames(100);
    EXPECT_TRUE(target()->lastPresentSucceeded());
    EXPECT_TRUE(windowShows(64, 48, 0xFF0000)) << std::hex << window->pixel(64, 48);

    for (uint32_t i = 0; i < 20; ++i) {
        const uint32_t w = 100 + 9 * i;
        const uint32_t h = 70 + 7 * (i % 5);
        window->resize(w, h);
        watcher->w = w;
        watcher->h = h;
        frames(3);
        ASSERT_EQ(target()->width(), w) << "resize " << i;
        ASSERT_EQ(target()->height(), h) << "resize " << i;
        EXPECT_TRUE(target()->lastPresentSucceeded());
    }

    // Minimised: the window reports no size; the swapchain stays and frames go on.
    const auto kept = target()->swapchain().handle();
    const int updates = algorithm->updates;
    watcher->w = 0;
    watcher->h = 0;
    frames(5);
    EXPECT_EQ(target()->swapchain().handle(), kept);
    EXPECT_EQ(algorithm->updates, updates + 5);

    // Restored at a new size: re-created once.
    window->resize(160, 120);
    watcher->w = 160;
    watcher->h = 120;
    frames(1);
    const auto restored = target()->swapchain().handle();
    EXPECT_NE(restored, kept);
    frames(4);
    EXPECT_EQ(target()->swapchain().handle(), restored);
    EXPECT_EQ(target()->width(), 160u);

    algorithm->clearColor = {0.0f, 1.0f, 0.0f, 1.0f};
    frames(3);
    EXPECT_TRUE(windowShows(150, 110, 0x00FF00)) << std::hex << window->pixel(150, 110);
}

// A present that failed while the window had no size leaves the swapchain
// unusable: no frame draws into it (its image was never acquired), and once
// the window has a size again it is re-created and the view goes on.
TEST_F(RendererSwapchainTest, AFailedPresentAtZeroSizeRecoversWhenTheWindowHasASize) {
    aurel_test::TriangleAlgorithm* algorithm = installOnTheWindow();
    ASSERT_NE(target(), nullptr);
    frames(3);
    ASSERT_TRUE(target()->lastPresentSucceeded());

    // What an out-of-date present leaves when the re-creation finds no size.
    watcher->w = 0;
    watcher->h = 0;
    target()->setLastPresentSucceeded(false);
    const int updates = algorithm->updates;
    frames(4);
    EXPECT_FALSE(target()->imageAcquired());
    EXPECT_EQ(algorithm->updates, updates) << "no frame without an image to draw into";

    window->resize(120, 90);
    watcher->w = 120;
    watcher->h = 90;
    algorithm->clearColor = {0.0f, 1.0f, 0.0f, 1.0f};
    frames(3);
    EXPECT_TRUE(target()->lastPresentSucceeded());
    EXPECT_EQ(target()->width(), 120u);
    EXPECT_TRUE(windowShows(60, 45, 0x00FF00)) << std::hex << window->pixel(60, 45);
}

// The surface decides the images' size. A window whose reported size differs
// from it (a fractional scale rounded the other way) gets one swapchain for
// that size, not a new one every frame.
TEST_F(RendererSwapchainTest, ASizeTheSurfaceRoundsDifferentlyIsFollowedOnce) {
    installOnTheWindow();
    ASSERT_NE(target(), nullptr);
    frames(2);
    watcher->w = 129; // the window stays 128 wide
    frames(1);
    const auto followed = target()->swapchain().handle();
    EXPECT_EQ(target()->width(), 128u) << "the surface's size";
    frames(5);
    EXPECT_EQ(target()->swapchain().handle(), followed);
    EXPECT_TRUE(target()->lastPresentSucceeded());
}

// Each swapchain image has its own render-complete semaphore: a frame slot
// comes round again before the present of its last image is known to have
// waited, so a semaphore per slot could be signalled twice.
TEST_F(RendererSwapchainTest, EachImageIsPresentedAfterItsOwnSemaphore) {
    aurel_test::TriangleAlgorithm* algorithm = installOnTheWindow();
    ASSERT_NE(target(), nullptr);
    std::map<uint32_t, uint64_t> semaphoreOfImage;
    std::set<uint64_t> semaphores;
    for (int frame = 0; frame < 12; ++frame) {
        frames(1);
        const auto& handle = algorithm->lastRenderComplete;
        const uint64_t signalled = uint64_t(handle.index()) << 32 | handle.generation();
        const auto [entry, first] = semaphoreOfImage.try_emplace(target()->currentImageIndex(), signalled);
        EXPECT_EQ(entry->second, signalled) << "image " << entry->first << ", frame " << frame;
        semaphores.insert(signalled);
    }
    // The X server may hand back the same image every frame: the two frame
    // slots then still share its one semaphore.
    EXPECT_EQ(semaphores.size(), semaphoreOfImage.size()) << "one per image";
}

} // namespace
