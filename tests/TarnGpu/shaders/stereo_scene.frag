#version 450

layout(location = 0) in vec2 uv;

layout(set = 0, binding = 0) uniform Eyes {
    vec4 offset[2];
    vec4 tint;
} eyes;
layout(set = 0, binding = 1) uniform sampler2D image;

layout(push_constant) uniform Draw {
    vec4 params;
    vec4 colour;
} draw;

layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = texture(image, uv) * eyes.tint * draw.params.z + draw.colour;
}
