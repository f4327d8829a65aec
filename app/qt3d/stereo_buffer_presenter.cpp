/*
 * Copies two eye textures into the back buffers of a stereo window with framebuffer blits. The
 * names and sizes are checked before anything is bound, so a refused call copies nothing. All GL
 * work goes through the function table given at construction; present() calls its entries without
 * testing them, so each must be set.
 */
#include "stereo_buffer_presenter.h"

#include <utility>

namespace {

constexpr unsigned int kReadFramebuffer = 0x8CA8; // GL_READ_FRAMEBUFFER
constexpr unsigned int kDrawFramebuffer = 0x8CA9; // GL_DRAW_FRAMEBUFFER
constexpr unsigned int kColorAttachment0 = 0x8CE0;
constexpr unsigned int kTexture2D = 0x0DE1;
constexpr unsigned int kColorBufferBit = 0x4000;
constexpr unsigned int kNearest = 0x2600;

} // namespace

StereoBufferPresenter::StereoBufferPresenter(StereoGlFunctions functions)
    : m_gl(std::move(functions)) {}

bool StereoBufferPresenter::present(unsigned int readFramebuffer, unsigned int windowFramebuffer,
                                    unsigned int leftTexture, unsigned int rightTexture,
                                    QSize windowSize) const {
    if (!leftTexture || !rightTexture || windowSize.isEmpty())
        return false;
    // A name without a texture reports an empty size, which cannot equal the non-empty window
    // size, so this test refuses it too.
    if (m_gl.textureSize(leftTexture) != windowSize || m_gl.textureSize(rightTexture) != windowSize)
        return false;
    const int w = windowSize.width();
    const int h = windowSize.height();
    m_gl.bindFramebuffer(kDrawFramebuffer, windowFramebuffer);
    for (auto [texture, backBuffer] :
         {std::pair{leftTexture, kBackLeft}, std::pair{rightTexture, kBackRight}}) {
        m_gl.bindFramebuffer(kReadFramebuffer, readFramebuffer);
        m_gl.framebufferTexture2D(kReadFramebuffer, kColorAttachment0, kTexture2D, texture, 0);
        m_gl.drawBuffer(backBuffer);
        // Same size on both sides: a plain copy, no filtering.
        m_gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, kColorBufferBit, kNearest);
    }
    // Whoever draws next into the window expects both back buffers.
    m_gl.drawBuffer(kBack);
    // The framebuffer bindings stay as the loop left them, with the right eye's texture still
    // attached for reading.
    return true;
}
