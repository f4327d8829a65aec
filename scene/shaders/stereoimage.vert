#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// A side-by-side stereo photograph over the whole view: its left half in the
// left eye (view 0), its right half in the right eye, each half scaled to
// cover the view and cropped to keep its aspect.

// This program reads none of the scene blocks, but the stereo pass binds the
// camera, entity and lights sets for every program it draws; the lights move
// to set 4, past this program's own sets 2 and 3.
#define SCENE_LIGHTS_SET 4
#include "scene_interface.glsl"

// A clip-space quad drawn as a triangle strip; (0, 0) at its lower left corner.
layout(location = 0) in vec2 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;

layout(location = 0) out vec2 texCoord;

layout(set = 3, binding = 0) uniform StereoImageSizes {
    vec2 windowSize;  // 0, pixels
    vec2 textureSize; // 8, the whole side-by-side picture
} sizes;

void main() {
    const float viewAspect = sizes.windowSize.x / sizes.windowSize.y;
    const float halfAspect = sizes.textureSize.x * 0.5 / sizes.textureSize.y;
    // The share of the half's width and height that is shown.
    vec2 shown = vec2(1.0);
    // Until both sizes are known (or when one is degenerate) the whole half is shown.
    if (viewAspect > 0.0 && halfAspect > 0.0 && !isinf(viewAspect) && !isinf(halfAspect)) {
        if (viewAspect > halfAspect)
            shown.y = halfAspect / viewAspect; // a wider view crops top and bottom
        else
            shown.x = viewAspect / halfAspect; // a narrower view crops the sides
    }
    // The pass draws with y up, a picture's rows run downwards.
    const vec2 quad = vec2(vertexTexCoord.x, 1.0 - vertexTexCoord.y);
    const vec2 inHalf = 0.5 + (quad - 0.5) * shown;
    texCoord = vec2(0.5 * (inHalf.x + float(gl_ViewIndex)), inHalf.y);
    gl_Position = vec4(vertexPosition, 0.0, 1.0);
}
