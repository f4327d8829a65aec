#pragma once

#include "Aurel/core/aspect.h"
#include "Aurel/render/render_trackers.h"
#include "Aurel/render/renderer.h"

#include <memory>

namespace spdlog {
class logger;
}

namespace Aurel {

class RenderAlgorithm;

// The engine aspect that turns the scene into frames: once per engine frame it
// hands the scene changes its trackers collected to the renderer's storages
// and the algorithm, then has the renderer prepare, render and present.
class RenderAspect : public Aspect {
public:
    // `description.device` must outlive the aspect.
    explicit RenderAspect(const RenderDeviceDescription& description);
    ~RenderAspect() override;

    void onEngineFrame() override;
    void onRootEntityChanging(Entity* oldRoot, Entity* newRoot) override;
    void onRootEntityChanged(Entity* oldRoot, Entity* newRoot) override;

    // Installs `algorithm` and hands the previous one back.
    std::unique_ptr<RenderAlgorithm> setRenderAlgorithm(std::unique_ptr<RenderAlgorithm> algorithm);

    Renderer& renderer() const noexcept { return *m_renderer; }
    Render::RenderTrackers& trackers() noexcept { return m_trackers; }

private:
    void deliverSceneChanges();

    std::shared_ptr<spdlog::logger> m_logger;
    Render::RenderTrackers m_trackers;
    Renderer* m_renderer; // a child object of the aspect
};

} // namespace Aurel
