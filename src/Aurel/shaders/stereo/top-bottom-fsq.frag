#version 450
#extension GL_GOOGLE_include_directive : require

// Top and bottom: the left eye squeezed into the top half of the target, the
// right eye into the bottom half. arrayLayer names the layer shown as the
// left eye (1 when the eyes are swapped).
#include "composition_eyes.glsl"

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

void main()
{
    // texCoord.y runs from 0 at the top row to 1 at the bottom row.
    const bool top = texCoord.y < 0.5;
    const int layer = top ? pushConstants.arrayLayer : 1 - pushConstants.arrayLayer;
    const float v = top ? texCoord.y * 2.0 : texCoord.y * 2.0 - 1.0;
    fragColor = vec4(eyeColor(layer, vec2(texCoord.x, v)), 1.0);
}
