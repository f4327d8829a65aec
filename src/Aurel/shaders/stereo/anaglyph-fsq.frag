#version 450
#extension GL_GOOGLE_include_directive : require

// Red/cyan anaglyph: red and green from the left eye, blue from a weighted
// mix of the right eye's channels. arrayLayer names the layer that is the
// left eye (1 when the eyes are swapped).
#include "composition_eyes.glsl"

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

void main()
{
    const vec3 left = eyeColor(pushConstants.arrayLayer, texCoord);
    const vec3 right = eyeColor(1 - pushConstants.arrayLayer, texCoord);
    fragColor = vec4(left.r, left.g, dot(right, vec3(0.15, 0.15, 0.7)), 1.0);
}
