#pragma once

#include "Aurel/core/component.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"

namespace Aurel {

// Per-frame logic: while enabled, the logic aspect emits `triggered` once in
// every engine frame.
class FrameAction : public Component {
public:
    FrameAction();
    ~FrameAction() override;

    TarnBindings::Property<bool> enabled{true};
    TarnBindings::Signal<FrameAction*> triggered;
};

} // namespace Aurel
