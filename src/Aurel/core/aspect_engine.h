#pragma once

#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace spdlog {
class logger;
}

namespace TarnFoundation {
class CoreApplication;
}

namespace Aurel {

class ApplicationLayer;
class Aspect;
class Entity;
class LayerManager;
class TaskExecutor;

// Owns the scene root, the aspects and the application layers, and drives one
// frame per delivered update event: the layers' onFrame, then every aspect's
// onEngineFrame, in the order they were added. While `running` is true every
// frame requests the next one through the application's event queue.
class AspectEngine : public TarnFoundation::Object {
public:
    // Nanoseconds of a monotonic clock.
    using Clock = std::int64_t (*)() noexcept;

    AspectEngine();
    // Stops a running engine (stop hooks and a final frame), destroys the
    // scene, detaches and destroys the layers, then the aspects. Errors thrown
    // by hooks on the way are logged and do not stop the teardown.
    ~AspectEngine() override;

    // Takes ownership; no hook is called.
    Aspect* registerAspect(std::unique_ptr<Aspect> aspect);
    template <typename T>
    requires std::is_base_of_v<Aspect, T> T* registerAspect(std::unique_ptr<T> aspect) {
        return static_cast<T*>(registerAspect(std::unique_ptr<Aspect>(std::move(aspect))));
    }

    // Takes ownership and calls the layer's onAttached.
    ApplicationLayer* addApplicationLayer(std::unique_ptr<ApplicationLayer> layer);
    template <typename T>
    requires std::is_base_of_v<ApplicationLayer, T> T* addApplicationLayer(std::unique_ptr<T> layer) {
        return static_cast<T*>(addApplicationLayer(std::unique_ptr<ApplicationLayer>(std::move(layer))));
    }

    // Replaces the scene: the changing hooks (layers, then aspects), the old
    // root's destruction, `rootEntityChanged`, the changed hooks. Setting the
    // current root again does nothing.
    void setRootEntity(std::unique_ptr<Entity> root);
    Entity* rootEntity() const noexcept { return m_rootEntity.get(); }

    const std::vector<std::unique_ptr<Aspect>>& aspects() const noexcept { return m_aspects; }
    const std::vector<std::unique_ptr<ApplicationLayer>>& applicationLayers() const noexcept {
        return m_layers;
    }
    LayerManager* layerManager() const noexcept { return m_layerManager.get(); }

    // Posts an update event for this engine to the application, if one exists.
    void requestUpdate();

    // Runs one frame now. Normally the update event does this; an error thrown
    // by a layer or an aspect reaches the caller.
    void processFrame();

    std::uint64_t frameNumber() const noexcept { return m_frameNumber; }
    std::int64_t startTime() const noexcept { return m_startTime; }
    std::int64_t currentFrameTime() const noexcept { return m_currentFrameTime; }
    std::int64_t previousFrameTime() const noexcept { return m_previousFrameTime; }

    // Replaces the frame clock (none restores the steady clock); for tests
    // that step time by hand.
    void setClock(Clock clock) noexcept;
    static std::int64_t steadyClockNanoseconds() noexcept;

    // The process-wide executor for work that the render side spreads over
    // worker threads; created on first request.
    static TaskExecutor& taskExecutor();

    // Offers the event to every layer, last-added first; an update event aimed
    // at this engine then runs a frame and is accepted.
    void event(TarnFoundation::EventReceiver* target, TarnFoundation::Event* event) override;

    TarnBindings::Property<bool> running{false};
    // Frames per second, refreshed after every interval longer than a second.
    TarnBindings::Property<float> fps;
    TarnBindings::Signal<Entity*> rootEntityChanged;

private:
    void onRunningChanged(bool running);
    template <typename Step>
    void survive(const char* what, Step&& step) noexcept;

    std::vector<std::unique_ptr<Aspect>> m_aspects;
    std::vector<std::unique_ptr<ApplicationLayer>> m_layers;
    std::shared_ptr<spdlog::logger> m_logger;
    TarnFoundation::CoreApplication* m_application = nullptr;
    Clock m_clock;
    std::int64_t m_startTime = 0;
    std::int64_t m_currentFrameTime = 0;
    std::int64_t m_previousFrameTime = 0;
    std::uint32_t m_framesSinceFpsUpdate = 0;
    std::uint64_t m_frameNumber = 0;
    // Not reset by a restart: the fps interval simply runs on.
    std::int64_t m_lastFpsUpdateTime = 0;
    std::unique_ptr<LayerManager> m_layerManager;
    std::unique_ptr<Entity> m_rootEntity;
};

} // namespace Aurel
