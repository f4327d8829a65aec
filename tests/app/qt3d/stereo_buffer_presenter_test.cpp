// Quad-buffered stereo: each eye's image goes to its own back buffer.
#include "stereo_buffer_presenter.h"
#include "stereo_presenter_window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kReadFramebuffer = 0x8CA8;
constexpr unsigned int kDrawFramebuffer = 0x8CA9;

// Records the calls in a compact text form; GL knows the textures in `sizes`.
struct GlRecorder {
    std::vector<std::string> calls;
    std::map<unsigned int, QSize> sizes;

    // The lambdas hold a pointer to this recorder, so it must outlive the presenter and stay where
    // it is. The tests declare it first for that reason. Arguments without a known meaning are
    // written as a question mark, which matches no expected line.
    StereoGlFunctions functions() {
        StereoGlFunctions gl;
        gl.bindFramebuffer = [this](unsigned int target, unsigned int fbo) {
            calls.push_back((target == kReadFramebuffer   ? "read fbo "
                             : target == kDrawFramebuffer ? "draw fbo "
                                                          : "? fbo ") +
                            std::to_string(fbo));
        };
        // The attachment is written as its distance from 0x8CE0, so that value itself reads as 0.
        // The unnamed third argument is not recorded and therefore not checked.
        gl.framebufferTexture2D = [this](unsigned int target, unsigned int attachment, unsigned int,
                                         unsigned int texture, int level) {
            calls.push_back("attach " + std::string(target == kReadFramebuffer ? "read " : "? ") +
                            std::to_string(attachment - 0x8CE0) + " texture " + std::to_string(texture) +
                            " level " + std::to_string(level));
        };
        gl.drawBuffer = [this](unsigned int buffer) {
            calls.push_back(buffer == StereoBufferPresenter::kBackLeft    ? "draw buffer back-left"
                            : buffer == StereoBufferPresenter::kBackRight ? "draw buffer back-right"
                            : buffer == StereoBufferPresenter::kBack      ? "draw buffer back"
                                                                          : "draw buffer ?");
        };
        gl.blitFramebuffer = [this](int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1,
                                    unsigned int mask, unsigned int) {
            calls.push_back("blit " + std::to_string(sx0) + "," + std::to_string(sy0) + "," +
                            std::to_string(sx1) + "," + std::to_string(sy1) + " -> " + std::to_string(dx0) +
                            "," + std::to_string(dy0) + "," + std::to_string(dx1) + "," +
                            std::to_string(dy1) + (mask == 0x4000 ? " colour" : " ?"));
        };
        // A name missing from the map gives an invalid QSize. Size queries are not recorded, so
        // the presenter may ask for sizes and still count as having copied nothing.
        gl.textureSize = [this](unsigned int texture) {
            const auto found = sizes.find(texture);
            return found == sizes.end() ? QSize() : found->second;
        };
        return gl;
    }
};

} // namespace

TEST(StereoBufferPresenter, CopiesLeftIntoBackLeftThenRightIntoBackRight) {
    GlRecorder recorder;
    recorder.sizes = {{11, QSize(640, 360)}, {12, QSize(640, 360)}};
    StereoBufferPresenter presenter(recorder.functions());
    EXPECT_TRUE(presenter.present(/*readFramebuffer=*/7, /*windowFramebuffer=*/0, /*leftTexture=*/11,
                                  /*rightTexture=*/12, QSize(640, 360)));

    // Each draw buffer must be selected before its blit, because the blit writes to whichever
    // buffer is current. The last line leaves the ordinary back buffer selected again.
    const std::vector<std::string> expected{
        "draw fbo 0",
        "read fbo 7",
        "attach read 0 texture 11 level 0",
        "draw buffer back-left",
        "blit 0,0,640,360 -> 0,0,640,360 colour",
        "read fbo 7",
        "attach read 0 texture 12 level 0",
        "draw buffer back-right",
        "blit 0,0,640,360 -> 0,0,640,360 colour",
        "draw buffer back",
    };
    EXPECT_EQ(recorder.calls, expected);
}

// While Qt 3D remakes its eye targets after a resize, the names and sizes the
// presenter sees can be stale or half-updated: it copies nothing then, rather
// than read past a texture or show a stretched half-old frame.
TEST(StereoBufferPresenter, CopiesNothingWhileTheEyeTexturesDoNotMatchTheWindow) {
    const QSize window(640, 360);
    const struct {
        const char* name;
        unsigned int left;
        unsigned int right;
        std::map<unsigned int, QSize> sizes;
        QSize window;
    } cases[] = {
        {"left not made yet", 0, 12, {{12, window}}, window},
        {"right not made yet", 11, 0, {{11, window}}, window},
        {"left name already deleted", 11, 12, {{12, window}}, window},
        {"both still the size before the resize", 11, 12, {{11, {500, 300}}, {12, {500, 300}}}, window},
        {"only the left remade", 11, 12, {{11, window}, {12, {500, 300}}}, window},
        {"window of no size", 11, 12, {{11, {}}, {12, {}}}, QSize(0, 360)},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps calls made in one from being blamed on the next.
        GlRecorder recorder;
        recorder.sizes = c.sizes;
        StereoBufferPresenter presenter(recorder.functions());
        EXPECT_FALSE(presenter.present(7, 0, c.left, c.right, c.window)) << c.name;
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(recorder.calls.empty()) << c.name << ": " << recorder.calls.front();
    }
}

TEST(StereoPresenterWindow, PresentsOncePerScreenRefresh) {
    EXPECT_EQ(StereoPresenterWindow::presentationIntervalMs(60.0), 17);
    EXPECT_EQ(StereoPresenterWindow::presentationIntervalMs(144.0), 7);
    // 1000 / 60 = 16.7 gives 17 and 1000 / 144 = 6.9 gives 7. Here 0.5 must become 1, since a
    // timer interval of 0 would fire without pause.
    EXPECT_EQ(StereoPresenterWindow::presentationIntervalMs(2000.0), 1);
    // A screen that gives no rate is taken as 60 Hz, not as "as fast as possible".
    EXPECT_EQ(StereoPresenterWindow::presentationIntervalMs(0.0), 17);
    // NaN compares false with everything, so a plain test for a rate of zero or less would let it
    // through.
    EXPECT_EQ(StereoPresenterWindow::presentationIntervalMs(std::nan("")), 17);
}
