/*
 * Presents cleared frames to a real X window and checks both the reported results and the pixels
 * that show up. SetUp() opens the window and device, createSwapchain() makes or replaces the
 * swapchain with one view per image, and frame() takes one image through acquire, clear, submit
 * and present. Other tests use the backend's resource manager to check who owns the images and
 * what dies with the swapchain or the instance. Objects are released from the frame's semaphores
 * up to the instance, and only after the device is idle.
 */
#include "TarnGpu/vulkan/vulkan_swapchain.h"
#include "gpu_test_support.h"
#include "window_device.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace TarnGpu;
using gpu_test::LogCapture;

namespace {

// Both results start as Success. When the acquire fails, frame() returns before presenting and
// `present` keeps that default, so it means something only if `acquire` succeeded.
struct FrameResult {
    PresentResult acquire = PresentResult::Success;
    PresentResult present = PresentResult::Success;
};

class SwapchainTest : public ::testing::Test, protected gpu_test::WindowDevice {
protected:
    void SetUp() override {
        // Drops messages left by earlier tests, so that the check in TearDown() sees only those of
        // this test.
        LogCapture::instance().take();
        if (!openWindowDevice(128, 96))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(device.isValid());
        // The first queue does both the rendering and the presenting in these tests.
        queue = device.queues().front();
    }

    void TearDown() override {
        // GoogleTest runs TearDown() after a skipped or failed SetUp() too, so there may be no
        // device to wait for.
        if (device.isValid())
            device.waitUntilIdle();
        // Children go before their parents: semaphores, views and textures, then the swapchain,
        // the device, the surface and finally the instance. The validation messages are checked
        // last, so that complaints raised by the destruction itself also fail the test.
        frameObjects.clear();
        views.clear();
        textures.clear();
        swapchain = {};
        device = {};
        surface = {};
        instance = {};
        gpu_test::expectNoValidationMessages();
        LogCapture::instance().take();
    }

    void createSwapchain() {
        const SurfaceCapabilities caps = adapter.surfaceCapabilities(surface);
        const auto formats = adapter.surfaceFormats(surface);
        ASSERT_FALSE(formats.empty());
        const bool hasBgra = std::any_of(formats.begin(), formats.end(), [](const SurfaceFormat& f) {
            return f.format == Format::B8G8R8A8_UNORM;
        });
        // A swapchain format must be one that the surface offers, so the first one listed is the
        // fallback when BGRA is not among them.
        format = hasBgra ? Format::B8G8R8A8_UNORM : formats.front().format;
        // Lets go of the old swapchain's views and textures before it is replaced. On the first
        // call both lists are empty.
        views.clear();
        textures.clear();
        // Asks for two images or the surface's minimum, whichever is larger: a minimum of 1 gives
        // 2, a minimum of 3 stays 3. The current swapchain is passed as the old one, so it must
        // stay alive until this call has returned.
        Swapchain replacement =
            device.createSwapchain({.surface = surface,
                                    .format = format,
                                    .minImageCount = std::max(caps.minImageCount, 2u),
                                    .imageExtent = caps.currentExtent,
                                    .imageUsageFlags = TextureUsageFlagBits::ColorAttachmentBit |
                                                       TextureUsageFlagBits::TransferSrcBit,
                                    .oldSwapchain = swapchain});
        ASSERT_TRUE(replacement.isValid());
        // The move deletes the previous swapchain, which is why the replacement was built in a
        // separate variable.
        swapchain = std::move(replacement);
        // The views are created in the order of the textures, so the index from
        // getNextImageIndex() can be used directly in `views`.
        textures = swapchain.getTextures();
        ASSERT_FALSE(textures.empty());
        for (const auto& texture : textures)
            views.push_back(texture.createView());
    }

    // Acquires an image, clears it to `color` and presents it.
    FrameResult frame(float r, float g, float b) {
        FrameResult result;
        frameObjects.push_back(device.createGpuSemaphore());
        // Copies the handle instead of keeping a reference, because the next push_back may move
        // the vector's elements.
        const Handle<GpuSemaphore_t> acquired = frameObjects.back();
        frameObjects.push_back(device.createGpuSemaphore());
        const Handle<GpuSemaphore_t> rendered = frameObjects.back();
        uint32_t index = 0;
        result.acquire = swapchain.getNextImageIndex(index, acquired);
        if (result.acquire != PresentResult::Success)
            return result;
        auto recorder = device.createCommandRecorder();
        // Nothing is drawn: the clear on entering the pass fills the image. The final layout must
        // be PresentSrc, since Vulkan presents images only from a presentable layout.
        auto pass = recorder.beginRenderPass(
            {.colorAttachments = {{.view = views[index],
                                   .clearValue = ColorClearValue::fromFloats(r, g, b, 1),
                                   .finalLayout = TextureLayout::PresentSrc}}});
        pass.end();
        CommandBuffer commands = recorder.finish();
        Fence fence = device.createFence();
        // Rendering waits until the image has been acquired, and presenting waits until rendering
        // is done. The fence tells the CPU when the commands have finished.
        queue.submit({.commandBuffers = {commands},
                      .waitSemaphores = {acquired},
                      .signalSemaphores = {rendered},
                      .signalFence = fence});
        fence.wait();
        result.present =
            queue.present({.waitSemaphores = {rendered}, .swapchainInfos = {{swapchain, index}}});
        // Waiting here keeps the frames strictly one after another, so none overlaps the next.
        queue.waitUntilIdle();
        return result;
    }

    // (64, 48) is the centre of the 128 x 96 window that SetUp() opens.
    bool windowShows(uint32_t rgb) const { return WindowDevice::windowShows(64, 48, rgb); }

    Queue queue;
    Format format = Format::UNDEFINED;
    Swapchain swapchain;
    std::vector<Texture> textures;
    std::vector<TextureView> views;
    // Grows by two semaphores a frame. They are kept until the device is idle, because a
    // presentation may still be waiting on one.
    std::vector<GpuSemaphore> frameObjects;
};

} // namespace

TEST_F(SwapchainTest, PresentsClearedFramesToTheWindow) {
    createSwapchain();
    for (int i = 0; i < 4; ++i) {
        const FrameResult result = frame(1, 0, 0);
        EXPECT_EQ(result.acquire, PresentResult::Success) << "frame " << i;
        EXPECT_EQ(result.present, PresentResult::Success) << "frame " << i;
        // The list holds one result for each swapchain of the latest present. It stays at one
        // entry over the four frames, so it is replaced each time and not appended to.
        ASSERT_EQ(queue.lastPerSwapchainPresentResults().size(), 1u);
        EXPECT_EQ(queue.lastPerSwapchainPresentResults()[0], PresentResult::Success);
    }
    EXPECT_TRUE(windowShows(0xFF0000)) << std::hex << window->pixel(64, 48);
    // A second colour shows that later frames reach the window too, and that the red was not
    // simply left standing.
    frame(0, 0, 1);
    EXPECT_TRUE(windowShows(0x0000FF)) << std::hex << window->pixel(64, 48);
}

TEST_F(SwapchainTest, AfterAResizeARecreatedSwapchainFillsTheNewSize) {
    createSwapchain();
    EXPECT_EQ(frame(0, 1, 0).present, PresentResult::Success);
    window->resize(200, 150);

    // Drivers report the change as out of date (2) or sub-optimal, which
    // counts as success (4); lavapipe's software presentation on X reports
    // neither and keeps presenting the old size. Nothing else may come back.
    for (int i = 0; i < 3; ++i) {
        const FrameResult result = frame(0, 1, 0);
        for (const PresentResult r : {result.acquire, result.present})
            EXPECT_TRUE(r == PresentResult::OutOfDate || r == PresentResult::Success) << uint32_t(r);
    }

    // The semaphores may only be destroyed once no submitted work uses them, so the wait comes
    // first.
    device.waitUntilIdle();
    frameObjects.clear();
    createSwapchain();
    EXPECT_EQ(adapter.surfaceCapabilities(surface).currentExtent, (Extent2D{200, 150}));
    const FrameResult result = frame(0, 0, 1);
    EXPECT_EQ(result.acquire, PresentResult::Success);
    EXPECT_EQ(result.present, PresentResult::Success);
    // A point outside the old 128 x 96 area shows the new frame.
    bool shown = false;
    // Polls for up to 100 x 20 ms, about two seconds. The fixture's windowShows() looks at (64,
    // 48), which lies inside the old area and would not prove the new size.
    for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
        shown = window->pixel(180, 140) == 0x0000FF;
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(shown) << std::hex << window->pixel(180, 140);
}

TEST_F(SwapchainTest, SwapchainTexturesBelongToTheSwapchain) {
    createSwapchain();
    VulkanResourceManager* manager = api.vulkanResourceManager();
    const Handle<Texture_t> first = textures.front().handle();
    ASSERT_NE(manager->getTexture(first), nullptr);
    EXPECT_TRUE(manager->getTexture(first)->ownedBySwapchain);
    views.clear();
    textures.clear(); // the front ends delete their handles: nothing happens
    EXPECT_NE(manager->getTexture(first), nullptr);

    // Each call creates new handles for the same images. Both sets belong to the swapchain, so
    // `first` and `second` outlive their front ends and die together when it is deleted.
    auto again = swapchain.getTextures();
    EXPECT_NE(again.front().handle(), first) << "every call wraps the images anew";
    const Handle<Texture_t> second = again.front().handle();
    again.clear();
    swapchain = {};
    EXPECT_EQ(manager->getTexture(first), nullptr) << "deleting the swapchain frees its textures";
    EXPECT_EQ(manager->getTexture(second), nullptr);
}

// The instance takes its device, the device's swapchain and its surface along:
// their handles resolve to nothing and a call through them logs one error.
TEST_F(SwapchainTest, ASwapchainAndSurfaceOfADeletedInstanceAreDead) {
    createSwapchain();
    VulkanResourceManager* manager = api.vulkanResourceManager();
    // Takes plain handles, so that the lookups after the deletion do not depend on the front-end
    // objects.
    const Handle<Surface_t> surfaceHandle = surface;
    const Handle<Texture_t> image = textures.front();
    views.clear();
    LogCapture::instance().take();
    // Deletes the instance while the surface, device and swapchain objects are still held, which
    // is what the warning counted below reports.
    instance = {};
    EXPECT_EQ(manager->getSurface(surfaceHandle), nullptr);
    EXPECT_EQ(manager->getSwapchain(swapchain), nullptr);
    EXPECT_EQ(manager->getTexture(image), nullptr);
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::warn,
                                           "Deleting an instance that still has a live surface"),
              1u);
    LogCapture::instance().take();

    uint32_t index = 0;
    EXPECT_EQ(swapchain.getNextImageIndex(index, {}), PresentResult::DeviceLost);
    EXPECT_TRUE(swapchain.getTextures().empty());
    // One error from getNextImageIndex() and one from getTextures() make two. Neither call may
    // crash or return an image.
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err, "called on an object that was deleted"), 2u);
    LogCapture::instance().take();
}

// The window's size may change between asking the surface and making the
// swapchain: an extent outside the surface's limits is clamped, and the
// validation layer (whose messages fail the test) has nothing to say.
TEST_F(SwapchainTest, AnExtentOutsideTheSurfaceIsClampedToIt) {
    const SurfaceCapabilities caps = adapter.surfaceCapabilities(surface);
    const auto formats = adapter.surfaceFormats(surface);
    ASSERT_FALSE(formats.empty());
    // The first extent asks for 4096 both ways. The second is one pixel wider than allowed and
    // only 1 high, so the width tests the upper limit and the height can test the lower one.
    for (const Extent2D asked : {Extent2D{4096, 4096}, Extent2D{caps.maxImageExtent.width + 1, 1}}) {
        // Lives for one pass of the loop only. A surface can have just one active swapchain, so
        // this one must be gone before the next is made.
        Swapchain clamped =
            device.createSwapchain({.surface = surface,
                                    .format = formats.front().format,
                                    .minImageCount = std::max(caps.minImageCount, 2u),
                                    .imageExtent = asked,
                                    .imageUsageFlags = TextureUsageFlagBits::ColorAttachmentBit});
        ASSERT_TRUE(clamped.isValid());
        const Extent2D made = api.vulkanResourceManager()->getSwapchain(clamped)->extent;
        EXPECT_GE(made.width, caps.minImageExtent.width);
        EXPECT_LE(made.width, caps.maxImageExtent.width);
        EXPECT_GE(made.height, caps.minImageExtent.height);
        EXPECT_LE(made.height, caps.maxImageExtent.height);
    }
}

TEST_F(SwapchainTest, AcquiringWithNothingToSignalIsRefused) {
    createSwapchain();
    GpuSemaphore deleted = device.createGpuSemaphore();
    const Handle<GpuSemaphore_t> stale = deleted;
    deleted = {};
    // Covers a null handle and one whose semaphore has been deleted. Vulkan needs a semaphore or a
    // fence to signal on acquire, and neither handle provides one.
    for (const Handle<GpuSemaphore_t>& semaphore : {Handle<GpuSemaphore_t>{}, stale}) {
        // 1234 is a marker that must survive the call, showing that a refused acquire leaves the
        // output alone.
        uint32_t index = 1234;
        EXPECT_EQ(swapchain.getNextImageIndex(index, semaphore), PresentResult::InvalidArgument);
        EXPECT_EQ(index, 1234u) << "no image was acquired";
    }
    EXPECT_EQ(LogCapture::instance().count(spdlog::level::err,
                                           "Cannot acquire a swapchain image without a valid semaphore"),
              2u);
    LogCapture::instance().take();
    // The swapchain is still usable the proper way.
    EXPECT_EQ(frame(0, 1, 0).acquire, PresentResult::Success);
}
