#pragma once

#include <QSize>
#include <functional>

// The OpenGL entry points the presenter needs. Filled from a live context in
// the program; tests fill it with recorders.
struct StereoGlFunctions {
    using Enum = unsigned int;
    std::function<void(Enum target, unsigned int framebuffer)> bindFramebuffer;
    std::function<void(Enum target, Enum attachment, Enum textureTarget, unsigned int texture, int level)>
        framebufferTexture2D;
    std::function<void(Enum buffer)> drawBuffer;
    std::function<void(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1,
                       unsigned int mask, Enum filter)>
        blitFramebuffer;
    // The size of level 0 of a 2D texture as GL has it now; empty when the
    // name names no texture (any more).
    std::function<QSize(unsigned int texture)> textureSize;
};

// Quad-buffered stereo: copies each eye's colour texture into its own back
// buffer of the window, left into GL_BACK_LEFT, then right into GL_BACK_RIGHT.
// The only part of the viewer that needs a display with stereo buffers.
class StereoBufferPresenter {
public:
    static constexpr unsigned int kBackLeft = 0x0402;  // GL_BACK_LEFT
    static constexpr unsigned int kBackRight = 0x0403; // GL_BACK_RIGHT
    static constexpr unsigned int kBack = 0x0405;      // GL_BACK

    explicit StereoBufferPresenter(StereoGlFunctions functions);

    // `readFramebuffer` is a framebuffer object the presenter may attach the eye
    // textures to; `windowFramebuffer` is the window's default framebuffer of
    // `windowSize` device pixels. The texture names are the ones Qt 3D has now.
    // Copies only when both textures exist and are the window's size, as GL
    // reports them at this moment: while Qt 3D remakes its targets after a
    // resize, a name or size read earlier may be stale, and a copy would read
    // past a texture or show a stretched, half-old frame. False when it copied
    // nothing; the caller then shows something neutral.
    bool present(unsigned int readFramebuffer, unsigned int windowFramebuffer, unsigned int leftTexture,
                 unsigned int rightTexture, QSize windowSize) const;

private:
    StereoGlFunctions m_gl;
};
