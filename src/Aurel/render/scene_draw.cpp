/*
 * Pure calculations with no state: they turn a target size and draw commands into the viewport,
 * scissor and default draw.
 */
#include "Aurel/render/scene_draw.h"

namespace Aurel::Render {

TarnGpu::Viewport sceneViewport(uint32_t width, uint32_t height) noexcept {
    // For a 600-high target, y is 600 and height -600, so clip-space -1 lands at 600 and +1 at 0.
    return {.x = 0.0f, .y = float(height), .width = float(width), .height = -float(height)};
}

TarnGpu::Rect2D drawScissor(const MeshRenderer::DrawCommand& command, uint32_t width,
                            uint32_t height) noexcept {
    if (command.scissorWidth != 0 && command.scissorHeight != 0)
        return {.offset = {command.scissorX, command.scissorY},
                .extent = {command.scissorWidth, command.scissorHeight}};
    return {.offset = {0, 0}, .extent = {width, height}};
}

MeshRenderer::DrawCommand wholeMeshDraw(uint32_t count) noexcept {
    return {.count = count, .instanceCount = 1};
}

} // namespace Aurel::Render
