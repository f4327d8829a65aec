#pragma once

#include "Aurel/core/entity_tracker_base.h"
#include "Aurel/core/frame_action.h"
#include "Aurel/core/scene_graph_tracker.h"

namespace Aurel {

class LogicAspect;

namespace Logic {

using FrameActionTracker = SceneGraphTracker<LogicAspect, FrameAction>;

// Follows the scene for the logic aspect: every frame action on a tracked
// entity goes to the frame-action tracker, also one added to the entity later.
class EntityTracker : public EntityTrackerBase<LogicAspect> {
public:
    static constexpr std::uint32_t kBit = 1;

    EntityTracker(LogicAspect* aspect, FrameActionTracker& frameActions);

protected:
    void registerComponents(Entity* entity) override;
    void unregisterComponents(Entity* entity) override;

private:
    void scan(Entity* entity);

    FrameActionTracker& m_frameActions;
};

} // namespace Logic
} // namespace Aurel
