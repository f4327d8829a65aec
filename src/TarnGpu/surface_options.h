#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace TarnGpu {

// A native X11 window reached through xcb.
struct SurfaceOptions {
    xcb_connection_t* connection = nullptr;
    uint32_t window = 0;
};

} // namespace TarnGpu
