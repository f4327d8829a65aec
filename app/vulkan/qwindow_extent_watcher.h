#pragma once

#include "Aurel/render/targets/window_extent_watcher.h"

#include <QPointer>

class QScreen;
class QWindow;

namespace all {

// The size of the Vulkan window in device pixels, for the render targets
// that draw into it or stand in for it.
class QWindowExtentWatcher : public Aurel::WindowExtentWatcher {
public:
    explicit QWindowExtentWatcher(QWindow* window);

    // ceil(logical size × the screen's device-pixel ratio). A minimised
    // window reports 0 × 0: on X11 an iconified window keeps its size, and the
    // renderer must not take that for a surface it can present to.
    uint32_t width() const override;
    uint32_t height() const override;
    float scaleFactor() const override { return m_scale; }

private:
    bool minimised() const;
    double devicePixelRatio() const;

    QPointer<QWindow> m_window;
    QPointer<QScreen> m_screen; // the window's screen when the watcher was made
    float m_scale = 1.0f;
};

} // namespace all
