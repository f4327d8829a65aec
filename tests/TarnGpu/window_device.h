#pragma once

#include "TarnGpu/adapter.h"
#include "TarnGpu/device.h"
#include "TarnGpu/instance.h"
#include "TarnGpu/surface.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"
#include "xcb_window.h"

#include <cstdint>
#include <memory>

namespace gpu_test {

// An X window and a device that can present to it, for the tests of
// swapchains and of what draws into them. A fixture derives from it (beside
// ::testing::Test) so that its tests name the parts directly.
class WindowDevice {
public:
    // Opens a window of the size and the default device for its surface.
    // False without an X display; a surface or device that cannot be made
    // fails the test and leaves `device` invalid.
    bool openWindowDevice(uint32_t width, uint32_t height);

    // Whether the window shows `rgb` (0xRRGGBB) at (x, y) within two seconds:
    // the X server shows a frame a little after it was presented.
    bool windowShows(int x, int y, uint32_t rgb) const;

    std::unique_ptr<XcbWindow> window;
    TarnGpu::VulkanGraphicsApi api;
    TarnGpu::Instance instance;
    TarnGpu::Surface surface;
    TarnGpu::Adapter adapter;
    TarnGpu::Device device;
};

} // namespace gpu_test
