#pragma once

namespace Aurel {
class Entity;
class LayerManager;
class SrtTransform;
} // namespace Aurel

namespace all {

// The 3D cursor: a white ball with a billboard around it, moved and sized by
// the picking layer through `transform`. Everything it uses is owned by the
// scene root it was built into.
struct Cursor {
    Aurel::Entity* entity = nullptr;
    Aurel::SrtTransform* transform = nullptr;
    Aurel::Entity* ball = nullptr;
    Aurel::Entity* billboard = nullptr;
};

// Builds the cursor under `root`, its ball in the "Opaque" layer and its
// billboard in the "Alpha" layer. Shaders and the billboard picture are read
// from the scene folder.
Cursor makeCursor(Aurel::Entity& root, const Aurel::LayerManager& layers);

} // namespace all
