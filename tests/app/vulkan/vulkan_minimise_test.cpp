// Minimising the Vulkan program's window: its size reads as zero, the
// swapchain is kept as it is, and rendering resumes once it is restored. A
// narrower window and back after that leave the GPU objects and device memory
// as they were (scripts/soak does 1,000 such cycles through the X server).
#include "Aurel/core/aspect_engine.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/targets/swapchain_manager.h"
#include "Aurel/render/targets/swapchain_render_target.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "vulkan_program.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

Aurel::SwapchainRenderTarget* swapchainTarget(all::AurelGuiApplication& app) {
    const auto& targets = app.aurel->renderAspect()->renderer().swapchainManager().targets();
    return targets.empty() ? nullptr : targets.front().get();
}

TEST(VulkanMinimise, KeepsTheSwapchainWhileMinimisedAndRendersAgainWhenRestored) {
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    const QImage before = grabFresh(app);
    // The first swapchain, made before the window had its size, goes two
    // frame slots after the one that replaced it.
    ASSERT_TRUE(waitForFrames(app, 6));
    const all::AurelImpl::GpuUse baseline = app.aurel->gpuUse();
    ASSERT_GT(baseline.objects, 0u);
    ASSERT_GT(baseline.bytes, 0u);
    Aurel::SwapchainRenderTarget* target = swapchainTarget(app);
    ASSERT_NE(target, nullptr);
    const auto swapchain = target->swapchain().handle();
    const uint32_t width = target->width();
    ASSERT_GT(width, 0u);

    app.window.showMinimized();
    ASSERT_TRUE(waitUntil([&] { return app.window.isMinimized(); }));
    ASSERT_TRUE(waitForFrames(app, 10)) << "frames go on while minimised";
    EXPECT_EQ(swapchainTarget(app), target);
    EXPECT_EQ(target->swapchain().handle(), swapchain) << "no swapchain for a zero extent";
    EXPECT_EQ(target->width(), width);

    app.window.showNormal();
    ASSERT_TRUE(waitUntil([&] { return !app.window.isMinimized() && app.window.renderWindow->isExposed(); }));
    ASSERT_TRUE(waitForFrames(app, 10));
    EXPECT_TRUE(target->lastPresentSucceeded());

    // Two new swapchains; the old ones' images, views and framebuffers go
    // once the frames that used them have retired.
    const QSize start = app.window.size();
    for (const QSize size : {QSize(start.width() - 200, start.height()), start}) {
        app.window.resize(size);
        ASSERT_TRUE(waitUntil([&] { return app.window.size() == size; }));
        ASSERT_TRUE(waitForFrames(app, 4));
    }
    ASSERT_TRUE(waitForFrames(app, 6));
    const all::AurelImpl::GpuUse after = app.aurel->gpuUse();
    EXPECT_EQ(after.objects, baseline.objects) << "GPU objects left behind";
    EXPECT_EQ(after.bytes, baseline.bytes) << "device memory left behind";
    // Something else on the screen, then the view again: it is drawn anew.
    const QImage shown = grabWindowWhen(app.window.renderWindow, [&](const QImage& image) {
        return changedShare(image.convertToFormat(QImage::Format_RGB32), before) < 0.02;
    });
    EXPECT_LT(changedShare(shown.convertToFormat(QImage::Format_RGB32), before), 0.02);
}

} // namespace
