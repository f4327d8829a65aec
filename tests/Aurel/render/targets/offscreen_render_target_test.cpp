/*
 * Checks the life of an offscreen target on a real device: creation, following a window's size,
 * and release. A hand-set watcher plays the window, the manager tells whether old handles still
 * resolve, the allocator's count shows leaked or extra images, and a log capture counts the resize
 * warnings. The last test needs no device and pins the layout of the target reference.
 */
#include "Aurel/render/targets/offscreen_render_target.h"
#include "Aurel/render/targets/render_target_ref.h"
#include "Aurel/render/targets/window_extent_watcher.h"
#include "TarnGpu/device.h"
#include "gpu_test_support.h"
#include "named_log_capture.h"

namespace {

using Aurel::OffscreenRenderTarget;

// A window size the test sets by hand.
struct TestExtentWatcher : Aurel::WindowExtentWatcher {
    // Zero by default, so an untouched watcher reports a minimised window.
    uint32_t w = 0;
    uint32_t h = 0;
    float scale = 1.0f;
    uint32_t width() const override { return w; }
    uint32_t height() const override { return h; }
    float scaleFactor() const override { return scale; }
};

class OffscreenRenderTargetTest : public gpu_test::GpuTest {
protected:
    size_t liveAllocations() const { return vulkanDevice()->allocator->allocationCount(); }
    // A handle whose texture was destroyed looks up as null, so this tells a replaced image from
    // one that is merely no longer referenced.
    bool textureAlive(const TarnGpu::Handle<TarnGpu::Texture_t>& h) const { return manager()->getTexture(h); }
    bool viewAlive(const TarnGpu::Handle<TarnGpu::TextureView_t>& h) const {
        return manager()->getTextureView(h);
    }

    aurel_test::NamedLogCapture log{"offscreen_render_target"};
};

TEST_F(OffscreenRenderTargetTest, CreatesOneImageForTheLayersAsked) {
    for (uint32_t layers : {1u, 2u}) {
        SCOPED_TRACE(layers);
        // Taken anew in each pass, since the target of the previous pass is destroyed at the end
        // of the loop body.
        const size_t before = liveAllocations();
        OffscreenRenderTarget target(device);
        target.create(320, 200, 1.5f, layers);
        ASSERT_TRUE(target.texture(0).isValid());
        ASSERT_TRUE(target.textureView(0).isValid());
        EXPECT_EQ(target.texture(0), target.texture(7)) << "one image whatever the index";
        EXPECT_EQ(target.imageCount(), 1u);
        EXPECT_EQ(target.width(), 320u);
        EXPECT_EQ(target.height(), 200u);
        EXPECT_EQ(target.scaleFactor(), 1.5f);
        EXPECT_EQ(target.layers(), layers);
        EXPECT_EQ(target.colorFormat(), TarnGpu::Format::R8G8B8A8_UNORM);
        EXPECT_EQ(manager()->getTexture(target.texture(0))->arrayLayers, layers);
        // Two layers share one image and so one allocation; the count grows by one in both passes.
        EXPECT_EQ(liveAllocations(), before + 1);
    }
}

// The frame loop's order of events for a window: resized, minimised, restored,
// and finally the target dropped.
TEST_F(OffscreenRenderTargetTest, FollowsTheWatcherAndSkipsZeroSizes) {
    const size_t before = liveAllocations();
    TestExtentWatcher watcher;
    watcher.w = 640;
    watcher.h = 480;
    OffscreenRenderTarget target(device);
    target.create(watcher.w, watcher.h, watcher.scale, 2);

    // The return value tells whether the images were rebuilt, not whether the window's size
    // differs: the zero sizes below differ and still return false.
    EXPECT_FALSE(target.followExtent(watcher)) << "same size: nothing to do";
    EXPECT_TRUE(log.lines().empty());

    const auto firstTexture = target.texture(0);
    const auto firstView = target.textureView(0);
    watcher.w = 800;
    watcher.scale = 2.0f;
    EXPECT_TRUE(target.followExtent(watcher));
    EXPECT_EQ(log.count(spdlog::level::warn, "SURFACE EXTENT HAS CHANGED FROM 640, 480 TO 800, 480"), 1u);
    EXPECT_EQ(target.width(), 800u);
    EXPECT_EQ(target.scaleFactor(), 2.0f);
    EXPECT_EQ(target.layers(), 2u) << "the layers stay";
    // Nothing was submitted with the old image, so it is gone as soon as the target is rebuilt and
    // the count below stays at one image.
    EXPECT_FALSE(textureAlive(firstTexture));
    EXPECT_FALSE(viewAlive(firstView));
    ASSERT_TRUE(textureAlive(target.texture(0)));
    EXPECT_EQ(manager()->getTexture(target.texture(0))->extent.width, 800u);
    EXPECT_EQ(liveAllocations(), before + 1);

    // Minimised: the old images stay and the target keeps its size.
    const auto kept = target.texture(0);
    // One zero side is enough to skip the rebuild, so each side is tried alone and then both
    // together.
    for (auto [w, h] : {std::pair{0u, 480u}, std::pair{800u, 0u}, std::pair{0u, 0u}}) {
        watcher.w = w;
        watcher.h = h;
        EXPECT_FALSE(target.followExtent(watcher));
        EXPECT_EQ(target.texture(0), kept);
        EXPECT_EQ(target.width(), 800u);
        EXPECT_EQ(target.height(), 480u);
    }
    // One warning from the resize to 800 by 480 plus three from the zero sizes: a skipped rebuild
    // is logged too, because the size is still compared with the kept 800 by 480.
    EXPECT_EQ(log.count(spdlog::level::warn, "SURFACE EXTENT HAS CHANGED"), 4u);

    // Restored at another size: building resumes.
    watcher.w = 1024;
    watcher.h = 768;
    EXPECT_TRUE(target.followExtent(watcher));
    EXPECT_NE(target.texture(0), kept);
    EXPECT_EQ(target.width(), 1024u);
    EXPECT_EQ(target.height(), 768u);
    EXPECT_EQ(manager()->getTexture(target.texture(0))->extent.height, 768u);

    const auto lastTexture = target.texture(0);
    const auto lastView = target.textureView(0);
    // Checked while the target object still exists, so the drop in allocations comes from release
    // and not from the destructor.
    target.release();
    EXPECT_FALSE(textureAlive(lastTexture));
    EXPECT_FALSE(viewAlive(lastView));
    EXPECT_FALSE(target.texture(0).isValid());
    EXPECT_EQ(liveAllocations(), before);
}

// A target made while its window is minimised still gets a one-pixel image
// to bind, and is rebuilt once the window has a size.
TEST_F(OffscreenRenderTargetTest, CreatedAtZeroSize) {
    TestExtentWatcher watcher;
    OffscreenRenderTarget target(device);
    target.create(0, 0, 1.0f, 1);
    ASSERT_TRUE(target.texture(0).isValid());
    EXPECT_EQ(manager()->getTexture(target.texture(0))->extent.width, 1u);
    // The watcher's 0 by 0 is compared with the size asked for, not with the one-pixel image;
    // comparing with 1 by 1 would count as a change and log a warning.
    EXPECT_FALSE(target.followExtent(watcher)) << "still minimised: no change, no warning";
    EXPECT_TRUE(log.lines().empty());
    watcher.w = 16;
    watcher.h = 8;
    EXPECT_TRUE(target.followExtent(watcher));
    EXPECT_EQ(manager()->getTexture(target.texture(0))->extent.width, 16u);
}

TEST(RenderTargetRefTest, SurfaceHandleSitsAfterTheType) {
    Aurel::RenderTargetRef ref;
    // Pins the byte offset: the handle follows the type with no padding, whereas 8-byte alignment
    // would push it to offset 8.
    EXPECT_EQ(reinterpret_cast<const char*>(&ref.surface) - reinterpret_cast<const char*>(&ref), 4);
    EXPECT_EQ(ref.type, Aurel::RenderTargetRef::Surface);
    EXPECT_EQ(ref.layers, 1u);
}

} // namespace
