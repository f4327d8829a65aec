#version 450
#extension GL_EXT_multiview : require
// The sky behind an imported model: one triangle over the whole view of each
// eye, at the far plane.

layout(location = 0) in vec2 skyCorner;

layout(location = 0) out vec2 clipPosition;

// The engine's depth is reversed: the far plane lies at clip depth 0.
const float kFarClipDepth = 0.0;

void main() {
    clipPosition = skyCorner;
    gl_Position = vec4(skyCorner, kFarClipDepth, 1.0);
}
