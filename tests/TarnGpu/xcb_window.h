#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace gpu_test {

// A plain X window for surface and swapchain tests, made with xcb so that no
// toolkit is involved. Needs a display (the tests run under xvfb-run).
class XcbWindow {
public:
    XcbWindow(uint32_t width, uint32_t height);
    ~XcbWindow();
    XcbWindow(const XcbWindow&) = delete;
    XcbWindow& operator=(const XcbWindow&) = delete;

    bool isValid() const noexcept { return m_window != 0; }
    xcb_connection_t* connection() const noexcept { return m_connection; }
    uint32_t window() const noexcept { return m_window; }
    // Asks the X server for a new size and waits until it has applied it.
    void resize(uint32_t width, uint32_t height);
    // What the X server shows at (x, y), as 0xRRGGBB; 0 when it cannot be read.
    uint32_t pixel(int x, int y) const;

private:
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_window = 0;
};

} // namespace gpu_test
