#include "xcb_window.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace gpu_test {

namespace {

// One connection for the whole test program. Xvfb resets itself when its last
// client leaves, and a test connecting during that reset would fail; keeping
// this connection open keeps the server up between tests.
xcb_connection_t* sharedConnection() {
    static xcb_connection_t* connection = []() -> xcb_connection_t* {
        if (!std::getenv("DISPLAY"))
            return nullptr;
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        return c;
    }();
    return connection;
}

} // namespace

XcbWindow::XcbWindow(uint32_t width, uint32_t height) {
    m_connection = sharedConnection();
    if (!m_connection)
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    xcb_map_window(m_connection, m_window);
    // A round trip makes sure the window exists before a surface is made for it.
    free(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_window), nullptr));
}

XcbWindow::~XcbWindow() {
    if (m_connection && m_window) {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
}

void XcbWindow::resize(uint32_t width, uint32_t height) {
    const uint32_t values[] = {width, height};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    free(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_window), nullptr));
}

uint32_t XcbWindow::pixel(int x, int y) const {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, int16_t(x), int16_t(y), 1, 1, ~0u),
        nullptr);
    if (!reply)
        return 0;
    uint32_t value = 0;
    // 24-bit visuals come back as 32-bit little-endian BGRX pixels.
    if (xcb_get_image_data_length(reply) >= 4) {
        const uint8_t* data = xcb_get_image_data(reply);
        value = (uint32_t(data[2]) << 16) | (uint32_t(data[1]) << 8) | data[0];
    }
    free(reply);
    return value;
}

} // namespace gpu_test
