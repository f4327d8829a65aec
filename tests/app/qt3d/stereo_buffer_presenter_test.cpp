// Quad-buffered stereo: each eye's image goes to its own back buffer.
#include "stereo_buffer_presenter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kReadFramebuffer = 0x8CA8;
constexpr unsigned int kDrawFramebuffer = 0x8CA9;

// Records the calls in a compact text form.
struct GlRecorder {
    std::vector<std::string> calls;

    StereoGlFunctions functions() {
        StereoGlFunctions gl;
        gl.bindFramebuffer = [this](unsigned int target, unsigned int fbo) {
            calls.push_back((target == kReadFramebuffer   ? "read fbo "
                             : target == kDrawFramebuffer ? "draw fbo "
                                                          : "? fbo ") +
                            std::to_string(fbo));
        };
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
        return gl;
    }
};

} // namespace

TEST(StereoBufferPresenter, CopiesLeftIntoBackLeftThenRightIntoBackRight) {
    GlRecorder recorder;
    StereoBufferPresenter presenter(recorder.functions());
    presenter.present(/*readFramebuffer=*/7, /*windowFramebuffer=*/0, /*leftTexture=*/11, /*rightTexture=*/12,
                      QSize(640, 360));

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
