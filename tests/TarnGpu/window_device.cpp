/*
 * Builds the window, instance, surface and device in the order they depend on each other, and
 * polls a pixel until it has the expected colour or the attempts run out.
 */
#include "window_device.h"

#include "gpu_test_support.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace gpu_test {

bool WindowDevice::openWindowDevice(uint32_t width, uint32_t height) {
    window = std::make_unique<XcbWindow>(width, height);
    if (!window->isValid())
        return false;
    instance = api.createInstance(testInstanceOptions());
    surface = instance.createSurface({window->connection(), window->window()});
    EXPECT_TRUE(surface.isValid());
    // True, because a display was found: false would make the caller skip a test that has to fail.
    if (!surface.isValid())
        return true;
    TarnGpu::AdapterAndDevice result = instance.createDefaultDevice(surface);
    EXPECT_TRUE(result.device.isValid());
    adapter = result.adapter;
    device = std::move(result.device);
    return true;
}

bool WindowDevice::windowShows(int x, int y, uint32_t rgb) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (window->pixel(x, y) == rgb)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace gpu_test
