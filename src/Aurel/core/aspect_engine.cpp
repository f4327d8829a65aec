/*
 * Runs the frame loop: an update event reaches event(), which calls processFrame and posts the
 * next request while `running` is true. Changing `running` goes through onRunningChanged, which
 * wraps one directly run frame in the start or stop hooks. A new scene goes through setRootEntity,
 * which tells layers first and aspects second, both before and after the old scene is destroyed.
 * The destructor takes these same paths to stop and empty the engine, calling the hooks through
 * survive so that one that throws does not cut the teardown short.
 */
#include "Aurel/core/aspect_engine.h"

#include "Aurel/core/application_layer.h"
#include "Aurel/core/aspect.h"
#include "Aurel/core/entity.h"
#include "Aurel/core/layer_manager.h"
#include "Aurel/core/task_executor.h"
#include "TarnFoundation/core_application.h"
#include "TarnFoundation/event.h"
#include "TarnFoundation/logging.h"
#include "TarnFoundation/postman.h"
#include "TarnFoundation/update_event.h"

#include <chrono>
#include <exception>
#include <spdlog/spdlog.h>

namespace Aurel {

namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
// In nanoseconds, the unit of Clock: one second.
constexpr std::int64_t kFpsInterval = 1000 * kNanosecondsPerMillisecond;

} // namespace

AspectEngine::AspectEngine()
    : m_logger(TarnFoundation::createLogger("aspect engine"))
    , m_clock(&AspectEngine::steadyClockNanoseconds)
    , m_layerManager(std::make_unique<LayerManager>()) {
    running.valueChanged.connect([this](bool isRunning) { onRunningChanged(isRunning); });
    m_application = TarnFoundation::CoreApplication::instance();
    if (m_application) {
        // Being a filter brings events for other targets into event(), from where the layers get
        // them.
        m_application->postman().addFilter(this);
    }
}

AspectEngine::~AspectEngine() {
    // Aspects, layers and scene are all still in place here, so the stop hooks and the final frame
    // work on a complete engine.
    survive("stopping", [this] { running.set(false); });
    survive("destroying the scene", [this] { setRootEntity(nullptr); });
    if (m_rootEntity) {
        // A root hook threw: the scene still goes, hooks or not.
        survive("destroying the scene", [this] { m_rootEntity.reset(); });
    }
    while (!m_layers.empty()) {
        // Taken out of the list before its hook runs, so the loop moves on even if onDetached
        // throws.
        std::unique_ptr<ApplicationLayer> layer = std::move(m_layers.front());
        m_layers.erase(m_layers.begin());
        survive("detaching a layer", [&layer] { layer->onDetached(); });
        // Cleared after the hook, so that onDetached can still reach the engine through engine().
        layer->m_engine = nullptr;
        layer.reset();
    }
    // Only the application we registered with, and only while it lives.
    if (m_application && TarnFoundation::CoreApplication::instance() == m_application) {
        m_application->postman().removeFilter(this);
        // An update request may still be queued; it must not reach us once we are gone.
        m_application->removePostedEvents(this);
    }
    m_layerManager.reset();
    // Resetting one by one fixes the order of destruction as the order of registration. A
    // destroyed aspect leaves a null slot in m_aspects until clear().
    for (auto& aspect : m_aspects) {
        aspect.reset();
    }
    m_aspects.clear();
}

// An exception leaving a destructor would end the program, so it is logged here and the teardown
// goes on. `what` completes the message, as in "Error while stopping the aspect engine".
template <typename Step>
void AspectEngine::survive(const char* what, Step&& step) noexcept {
    try {
        step();
    } catch (const std::exception& error) {
        m_logger->critical("Error while {} the aspect engine at its destruction: {}", what, error.what());
    } catch (...) {
        m_logger->critical("Unknown error while {} the aspect engine at its destruction", what);
    }
}

// An aspect registered after the start hooks have run does not get them later; it simply joins the
// next pass over the list.
Aspect* AspectEngine::registerAspect(std::unique_ptr<Aspect> aspect) {
    Aspect* raw = aspect.get();
    if (!raw) {
        return nullptr;
    }
    raw->m_engine = this;
    m_aspects.push_back(std::move(aspect));
    return raw;
}

ApplicationLayer* AspectEngine::addApplicationLayer(std::unique_ptr<ApplicationLayer> layer) {
    ApplicationLayer* raw = layer.get();
    if (!raw) {
        return nullptr;
    }
    raw->m_engine = this;
    m_layers.push_back(std::move(layer));
    // The layer is already listed and knows its engine, so onAttached can use both.
    raw->onAttached();
    return raw;
}

void AspectEngine::setRootEntity(std::unique_ptr<Entity> root) {
    Entity* newRoot = root.get();
    Entity* oldRoot = m_rootEntity.get();
    // Also true for null when there is no scene, so clearing an empty engine calls no hooks.
    if (newRoot == oldRoot) {
        // The same entity handed in twice must not end up owned twice.
        (void)root.release();
        return;
    }
    // By index: a hook may add layers or aspects.
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        m_layers[i]->onRootEntityChanging(oldRoot, newRoot);
    }
    for (std::size_t i = 0; i < m_aspects.size(); ++i) {
        m_aspects[i]->onRootEntityChanging(oldRoot, newRoot);
    }
    // The new root is in place before the old one is destroyed, so code run by the old scene's
    // destruction finds the new one in rootEntity(). From here on oldRoot is an address to
    // compare, not to dereference.
    std::unique_ptr<Entity> old = std::exchange(m_rootEntity, std::move(root));
    old.reset();
    rootEntityChanged.emit(newRoot);
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        m_layers[i]->onRootEntityChanged(oldRoot, newRoot);
    }
    for (std::size_t i = 0; i < m_aspects.size(); ++i) {
        m_aspects[i]->onRootEntityChanged(oldRoot, newRoot);
    }
}

void AspectEngine::requestUpdate() {
    if (auto* application = TarnFoundation::CoreApplication::instance()) {
        application->postEvent(this, std::make_unique<TarnFoundation::UpdateEvent>());
    }
}

void AspectEngine::onRunningChanged(bool isRunning) {
    if (isRunning) {
        m_framesSinceFpsUpdate = 0;
        m_frameNumber = 0;
        // Setting both makes the first frame's previousFrameTime the start time, not a leftover
        // from an earlier run.
        m_startTime = m_currentFrameTime = m_clock();
        for (std::size_t i = 0; i < m_aspects.size(); ++i) {
            m_aspects[i]->onEngineStarting();
        }
        // Run directly, not through the queue, so that a frame is complete before onEngineStarted.
        processFrame();
        requestUpdate();
        for (std::size_t i = 0; i < m_aspects.size(); ++i) {
            m_aspects[i]->onEngineStarted();
        }
    } else {
        for (std::size_t i = 0; i < m_aspects.size(); ++i) {
            m_aspects[i]->onEngineStopping();
        }
        processFrame();
        for (std::size_t i = 0; i < m_aspects.size(); ++i) {
            m_aspects[i]->onEngineStopped();
        }
    }
}

void AspectEngine::processFrame() {
    m_previousFrameTime = m_currentFrameTime;
    // Read once, ahead of the hooks, so that layers and aspects share one time for the whole
    // frame.
    m_currentFrameTime = m_clock();

    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        m_layers[i]->onFrame();
    }
    for (std::size_t i = 0; i < m_aspects.size(); ++i) {
        m_aspects[i]->onEngineFrame();
    }

    // Counted after the hooks: during the first frame after a start they read frameNumber() as 0.
    ++m_framesSinceFpsUpdate;
    ++m_frameNumber;

    const std::int64_t now = m_currentFrameTime;
    const std::int64_t elapsed = now - m_lastFpsUpdateTime;
    if (elapsed > kFpsInterval) {
        const double elapsedMs = static_cast<double>(elapsed) / kNanosecondsPerMillisecond;
        // The average over the interval: 120 frames in 2000 ms give 1000 / 2000 * 120 = 60.
        fps.set(static_cast<float>(1000.0 / elapsedMs * m_framesSinceFpsUpdate));
        m_framesSinceFpsUpdate = 0;
        m_lastFpsUpdateTime = now;
    }
}

void AspectEngine::setClock(Clock clock) noexcept {
    m_clock = clock ? clock : &AspectEngine::steadyClockNanoseconds;
}

// The steady clock's starting point is unspecified, so these values mean something only as
// differences.
std::int64_t AspectEngine::steadyClockNanoseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TaskExecutor& AspectEngine::taskExecutor() {
    return TaskExecutor::instance();
}

void AspectEngine::event(TarnFoundation::EventReceiver* target, TarnFoundation::Event* event) {
    if (!event) {
        return;
    }
    // Last-added first; by index, since a layer may add layers while it handles an event.
    for (std::size_t i = m_layers.size(); i-- > 0;) {
        // Keeps the index valid should the list have become shorter during the previous call. A
        // layer added meanwhile lies beyond the starting index and does not see this event.
        if (i < m_layers.size()) {
            m_layers[i]->event(target, event);
        }
    }
    if (target == this && event->type() == TarnFoundation::EventType::Update) {
        processFrame();
        // Asked after the frame, so a hook that stops the engine also ends the chain. An update
        // still queued at the stop runs its frame but requests no other.
        if (running.get()) {
            requestUpdate();
        }
        event->setAccepted(true);
    }
    Object::event(target, event);
}

} // namespace Aurel
