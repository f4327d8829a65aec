#version 450
#extension GL_EXT_multiview : require

// The engine's way of drawing both eyes: vertex and index buffers, the eyes'
// data in a uniform buffer indexed by the view, per-draw values pushed.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;

layout(set = 0, binding = 0) uniform Eyes {
    vec4 offset[2]; // added to the position of each view
    vec4 tint;
} eyes;

layout(push_constant) uniform Draw {
    vec4 params; // x: how much the eye offset applies, y: depth, z: texture weight
    vec4 colour; // added to the textured colour
} draw;

layout(location = 0) out vec2 outUv;

void main()
{
    gl_Position = vec4(position + eyes.offset[gl_ViewIndex].xy * draw.params.x, draw.params.y, 1.0);
    outUv = uv;
}
