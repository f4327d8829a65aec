#pragma once

#include "TarnBindings/signal.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace spdlog {
class logger;
}

namespace TarnGpu {
class Device;
}

namespace Aurel {

namespace Render {
class ResourceDeleter;
}

class OffscreenRenderTarget;
class RenderTarget;

// The offscreen targets of a renderer, found by the position of their entry
// in the algorithm's render-target list.
class OffscreenRenderAreaManager {
public:
    // `device` and `deleter` must outlive the manager.
    OffscreenRenderAreaManager(TarnGpu::Device& device, Render::ResourceDeleter& deleter);
    ~OffscreenRenderAreaManager();
    OffscreenRenderAreaManager(const OffscreenRenderAreaManager&) = delete;
    OffscreenRenderAreaManager& operator=(const OffscreenRenderAreaManager&) = delete;

    OffscreenRenderTarget* createTarget(uint32_t index, uint32_t width, uint32_t height, float scaleFactor,
                                        uint32_t layers);
    // Announces, releases and deletes the target of entry `index`, if any.
    void removeTarget(uint32_t index);
    // Rebuilds for a new size; skipped (false) when width or height is 0.
    bool recreateTarget(OffscreenRenderTarget& target, uint32_t width, uint32_t height, float scaleFactor,
                        uint32_t layers);

    OffscreenRenderTarget* find(uint32_t index) const;
    const std::vector<std::unique_ptr<OffscreenRenderTarget>>& targets() const noexcept { return m_targets; }

    TarnBindings::Signal<RenderTarget*> targetAboutToChange;
    TarnBindings::Signal<RenderTarget*> targetChanged;

private:
    TarnGpu::Device* m_device;
    Render::ResourceDeleter* m_deleter;
    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<std::unique_ptr<OffscreenRenderTarget>> m_targets;
};

} // namespace Aurel
