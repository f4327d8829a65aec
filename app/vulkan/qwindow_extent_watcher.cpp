#include "qwindow_extent_watcher.h"

#include <QScreen>
#include <QWindow>
#include <cmath>

namespace all {

QWindowExtentWatcher::QWindowExtentWatcher(QWindow* window)
    : m_window(window)
    , m_screen(window ? window->screen() : nullptr) {}

bool QWindowExtentWatcher::minimised() const {
    if (!m_window)
        return true;
    // The 3D view is embedded in the main window: it is the top-level window
    // that is minimised, never the view itself.
    for (const QWindow* window = m_window; window; window = window->parent()) {
        if (window->windowStates().testFlag(Qt::WindowMinimized))
            return true;
    }
    return false;
}

double QWindowExtentWatcher::devicePixelRatio() const {
    return m_screen ? m_screen->devicePixelRatio() : 1.0;
}

uint32_t QWindowExtentWatcher::width() const {
    return minimised() ? 0u : static_cast<uint32_t>(std::ceil(m_window->width() * devicePixelRatio()));
}

uint32_t QWindowExtentWatcher::height() const {
    return minimised() ? 0u : static_cast<uint32_t>(std::ceil(m_window->height() * devicePixelRatio()));
}

} // namespace all
