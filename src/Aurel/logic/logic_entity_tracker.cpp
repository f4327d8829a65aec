#include "Aurel/logic/logic_entity_tracker.h"

#include "Aurel/logic/logic_aspect.h"

namespace Aurel::Logic {

EntityTracker::EntityTracker(LogicAspect* aspect, FrameActionTracker& frameActions)
    : EntityTrackerBase<LogicAspect>(aspect, kBit)
    , m_frameActions(frameActions) {}

void EntityTracker::registerComponents(Entity* entity) {
    // An entity reports a change when a component is added; scanning again
    // finds new frame actions, and the tracker ignores those it already has.
    recordConnection(entity, entity->entityChanged.connect([this](Entity* changed) { scan(changed); }));
    scan(entity);
}

// A subtree that leaves the scene runs no frame actions any more.
void EntityTracker::unregisterComponents(Entity* entity) {
    unregisterComponentsFromTracking<FrameAction>(entity, m_frameActions);
}

void EntityTracker::scan(Entity* entity) {
    registerComponentsToTrack<FrameAction>(entity, m_frameActions);
}

} // namespace Aurel::Logic
