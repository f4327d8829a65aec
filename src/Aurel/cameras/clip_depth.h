#pragma once

namespace Aurel {

// The engine's depth convention, in one place: Vulkan's clip depth runs from
// 0 to 1, and the projection maps the near plane to 1 and the far plane to 0
// (reversed depth). With a float depth buffer the precision that floats keep
// near 0 then lies in the distance, where perspective spreads depth thinnest,
// so large scenes keep their depth order. The depth test passes what is
// nearer, that is, greater; the depth buffer is cleared to the far depth.
inline constexpr float kNearClipDepth = 1.0f;
inline constexpr float kFarClipDepth = 0.0f;

} // namespace Aurel
