#pragma once

#include "TarnFoundation/object.h"

namespace Aurel {

class AspectEngine;
class Entity;

// The application's part in every engine frame: a layer's onFrame runs at the
// start of each frame, before the aspects, and its `event` sees every event
// the application delivers, not only those aimed at the engine.
class ApplicationLayer : public TarnFoundation::Object {
public:
    ApplicationLayer();
    ~ApplicationLayer() override;

    // The engine this layer was added to, or none.
    AspectEngine* engine() const noexcept { return m_engine; }

    // When the layer is added to the engine.
    virtual void onAttached();
    // When the engine removes the layer, which it does as it is destroyed.
    virtual void onDetached();
    virtual void onRootEntityChanging(Entity* oldRoot, Entity* newRoot);
    // `oldRoot` is gone by now and names it only.
    virtual void onRootEntityChanged(Entity* oldRoot, Entity* newRoot);
    virtual void onFrame();

private:
    friend class AspectEngine;

    AspectEngine* m_engine = nullptr;
};

} // namespace Aurel
