#version 450

// Top and bottom: the left eye squeezed into the top half of the target, the
// right eye into the bottom half. arrayLayer names the layer shown as the
// left eye (1 when the eyes are swapped).
layout(set = 0, binding = 0) uniform sampler2DArray stereoImage;
layout(push_constant) uniform PushConstants {
    int arrayLayer;
    int screenRowOfTop;
} pushConstants;

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

void main()
{
    // texCoord.y runs from 0 at the top row to 1 at the bottom row.
    const bool top = texCoord.y < 0.5;
    const int layer = top ? pushConstants.arrayLayer : 1 - pushConstants.arrayLayer;
    const float v = top ? texCoord.y * 2.0 : texCoord.y * 2.0 - 1.0;
    fragColor = vec4(texture(stereoImage, vec3(texCoord.x, v, float(layer))).rgb, 1.0);
}
