#pragma once

#include "TarnBindings/property.h"
#include "TarnFoundation/event_receiver.h"

namespace Aurel {

class Entity;

// Something an entity carries: a transform, a mesh renderer, a frame action.
// The entity owns its components and destroys them after it announced its own
// end, so a component may still reach its entity from its destructor.
class Component : public TarnFoundation::EventReceiver {
public:
    Component() = default;
    ~Component() override;

    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The owning entity, set when the component is added to one. Trackers
    // learn of a component's end through this property's `destroyed`, the
    // last signal a component emits.
    TarnBindings::Property<Entity*> entity;
};

} // namespace Aurel
