#pragma once

#include "Aurel/scene/mesh_renderer.h"
#include "TarnGpu/render_pass_command_recorder_options.h"

#include <cstdint>

namespace Aurel::Render {

// The scene pass's viewport over a width × height target. It starts at the
// bottom edge with a negative height, which flips y so that clip-space +y is
// up on screen as in the engine's right-handed, y-up projections.
TarnGpu::Viewport sceneViewport(uint32_t width, uint32_t height) noexcept;

// The scissor of one draw: the command's rectangle when it has both a width
// and a height, else the whole target.
TarnGpu::Rect2D drawScissor(const MeshRenderer::DrawCommand& command, uint32_t width,
                            uint32_t height) noexcept;

// The draw of a mesh renderer without draw commands: `count` indices (or
// vertices) from the start, one instance, the whole target.
MeshRenderer::DrawCommand wholeMeshDraw(uint32_t count) noexcept;

} // namespace Aurel::Render
