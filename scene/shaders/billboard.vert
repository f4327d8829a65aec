#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// A picture that always faces the eye: the quad's local x and y are laid out
// in view space around the entity's position, at the entity's scale.

#include "scene_interface.glsl"

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;

layout(location = 0) out vec2 texCoord;

void main() {
    const EyeCamera eye = eyeCamera();
    const float scale = length(entity.world[0].xyz);
    const vec4 center = eye.view * vec4(entity.world[3].xyz, 1.0);
    gl_Position = eye.projection * (center + vec4(vertexPosition.xy * scale, 0.0, 0.0));
    // The quad's v grows upwards, a picture's rows downwards.
    texCoord = vec2(vertexTexCoord.x, 1.0 - vertexTexCoord.y);
}
