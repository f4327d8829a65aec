/*
 * Checks the arithmetic that turns a target size and a draw command into a viewport, a scissor
 * rectangle and a default draw. The helpers take plain values, so these tests run without a GPU
 * device.
 */
#include "Aurel/render/scene_draw.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Aurel::Render;
using DrawCommand = Aurel::MeshRenderer::DrawCommand;

TEST(SceneDraw, TheViewportStartsAtTheBottomEdgeWithANegativeHeight) {
    const TarnGpu::Viewport viewport = sceneViewport(1280, 720);
    EXPECT_EQ(viewport.x, 0.0f);
    // Starting at y = 720 with height -720 flips the image: clip y = +1 lands on row 0 and clip y
    // = -1 on row 720.
    EXPECT_EQ(viewport.y, 720.0f);
    EXPECT_EQ(viewport.width, 1280.0f);
    EXPECT_EQ(viewport.height, -720.0f);
    EXPECT_EQ(viewport.minDepth, 0.0f);
    EXPECT_EQ(viewport.maxDepth, 1.0f);
}

TEST(SceneDraw, ACommandsScissorNeedsWidthAndHeightElseTheWholeTarget) {
    struct Case {
        DrawCommand command;
        int32_t x, y;
        uint32_t width, height;
    };
    const std::vector<Case> cases = {
        {{.scissorX = 10, .scissorY = 20, .scissorWidth = 30, .scissorHeight = 40}, 10, 20, 30, 40},
        {{.scissorX = 10, .scissorY = 20, .scissorWidth = 30, .scissorHeight = 0}, 0, 0, 640, 480},
        {{.scissorX = 10, .scissorY = 20, .scissorWidth = 0, .scissorHeight = 40}, 0, 0, 640, 480},
        {{}, 0, 0, 640, 480},
    };
    for (const Case& c : cases) {
        const TarnGpu::Rect2D scissor = drawScissor(c.command, 640, 480);
        EXPECT_EQ(scissor.offset.x, c.x);
        EXPECT_EQ(scissor.offset.y, c.y);
        EXPECT_EQ(scissor.extent, (TarnGpu::Extent2D{c.width, c.height}));
    }
}

TEST(SceneDraw, AMeshWithoutCommandsIsDrawnWholeOnce) {
    EXPECT_EQ(wholeMeshDraw(36), (DrawCommand{.count = 36, .instanceCount = 1}));
    // The default draw sets no scissor size, so it falls back to the full 64 by 32 target.
    EXPECT_EQ(drawScissor(wholeMeshDraw(36), 64, 32).extent, (TarnGpu::Extent2D{64, 32}));
}

} // namespace
