#pragma once

#include "Aurel/render/targets/window_extent_watcher.h"
#include "TarnGpu/handle.h"

#include <cstdint>
#include <memory>

namespace Aurel {

// One entry of a render algorithm's list of render targets. Offscreen
// targets are found again by their position in the list, surface targets by
// their surface.
struct RenderTargetRef {
    enum Type : uint32_t {
        Surface = 0,   // a swapchain is made for the surface
        Offscreen = 1, // an image of the engine's own
    };

    uint32_t type = Surface;
    TarnGpu::Handle<TarnGpu::Surface_t> surface; // ignored for offscreen entries
    std::shared_ptr<WindowExtentWatcher> extentWatcher;
    uint32_t layers = 1; // image array layers: 2 for a stereo target

    friend bool operator==(const RenderTargetRef&, const RenderTargetRef&) = default;
};

} // namespace Aurel
