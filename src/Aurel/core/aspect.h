#pragma once

#include "TarnFoundation/object.h"

#include <cstdint>

namespace Aurel {

class AspectEngine;
class Entity;

// One kind of work the engine does every frame (logic, spatial, render). An
// aspect learns of scene changes through its trackers; each tracker owns one
// bit of the changes-pending word, set while it holds changes the aspect has
// not consumed yet.
class Aspect : public TarnFoundation::Object {
public:
    Aspect();
    ~Aspect() override;

    // The engine this aspect is registered with, or none.
    AspectEngine* engine() const noexcept { return m_engine; }

    // When `running` becomes true, before the first frame.
    virtual void onEngineStarting();
    // After the first frame was processed and the next one requested.
    virtual void onEngineStarted();
    // When `running` becomes false, before the final frame.
    virtual void onEngineStopping();
    // After the final frame.
    virtual void onEngineStopped();
    // Before the engine replaces its root entity.
    virtual void onRootEntityChanging(Entity* oldRoot, Entity* newRoot);
    // After the replacement. `oldRoot` is gone by now and names it only.
    virtual void onRootEntityChanged(Entity* oldRoot, Entity* newRoot);
    // Once per engine frame, in registration order.
    virtual void onEngineFrame() = 0;

    std::uint32_t changesPending() const noexcept { return m_changesPending; }
    bool hasChangesPending(std::uint32_t bits) const noexcept { return (m_changesPending & bits) != 0; }
    void setChangesPending(std::uint32_t bits) noexcept { m_changesPending |= bits; }
    void clearChangesPending(std::uint32_t bits) noexcept { m_changesPending &= ~bits; }

private:
    friend class AspectEngine;

    AspectEngine* m_engine = nullptr;
    std::uint32_t m_changesPending = 0;
};

} // namespace Aurel
