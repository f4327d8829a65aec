#version 450

// Red/cyan anaglyph: red and green from the left eye, blue from a weighted
// mix of the right eye's channels. arrayLayer names the layer that is the
// left eye (1 when the eyes are swapped).
layout(set = 0, binding = 0) uniform sampler2DArray stereoImage;
layout(push_constant) uniform PushConstants {
    int arrayLayer;
} pushConstants;

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

void main()
{
    const float leftLayer = float(pushConstants.arrayLayer);
    const vec3 left = texture(stereoImage, vec3(texCoord, leftLayer)).rgb;
    const vec3 right = texture(stereoImage, vec3(texCoord, 1.0 - leftLayer)).rgb;
    fragColor = vec4(left.r, left.g, dot(right, vec3(0.15, 0.15, 0.7)), 1.0);
}
