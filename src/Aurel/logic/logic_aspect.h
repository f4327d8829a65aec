#pragma once

#include "Aurel/core/aspect.h"
#include "Aurel/logic/logic_entity_tracker.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace spdlog {
class logger;
}

namespace Aurel {

class FrameAction;

// The simplest aspect: triggers every enabled frame action of the scene once
// per engine frame.
class LogicAspect : public Aspect {
public:
    static constexpr std::uint32_t kFrameActionTrackerBit = 2;

    LogicAspect();
    ~LogicAspect() override;

    void onEngineFrame() override;
    void onRootEntityChanging(Entity* oldRoot, Entity* newRoot) override;
    void onRootEntityChanged(Entity* oldRoot, Entity* newRoot) override;

    // The frame actions as of the last frame, in the order they appeared.
    const std::vector<FrameAction*>& frameActions() const noexcept { return m_frameActions; }

    Logic::EntityTracker& entityTracker() noexcept { return *m_entityTracker; }
    Logic::FrameActionTracker& frameActionTracker() noexcept { return *m_frameActionTracker; }

private:
    void consumeTrackerChanges();
    bool wentAwayThisFrame(FrameAction* action) const;

    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<FrameAction*> m_frameActions;
    std::unique_ptr<Logic::FrameActionTracker> m_frameActionTracker;
    // Declared last so that it goes first: it hands components to the other.
    std::unique_ptr<Logic::EntityTracker> m_entityTracker;
};

} // namespace Aurel
