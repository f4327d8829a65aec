#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// The sky behind an imported model: one triangle over the whole view of each
// eye, at the far plane.

#include "scene_interface.glsl"

layout(location = 0) in vec2 skyCorner;

layout(location = 0) out vec3 direction;

// The engine's depth is reversed: the far plane lies at clip depth 0.
const float kFarClipDepth = 0.0;

void main() {
    // Where the corner looks from this eye, halfway into the depth range.
    const EyeCamera eye = eyeCamera();
    const vec4 through = eye.inverseViewProjection * vec4(skyCorner, 0.5, 1.0);
    direction = through.xyz / through.w - eyePosition();
    gl_Position = vec4(skyCorner, kFarClipDepth, 1.0);
}
