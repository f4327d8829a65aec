#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// One plain colour, shaded towards the eye so that a ball reads as a ball.

#include "scene_interface.glsl"

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;

void main() {
    const vec4 world = entity.world * vec4(vertexPosition, 1.0);
    worldPosition = world.xyz;
    worldNormal = transpose(inverse(mat3(entity.world))) * vertexNormal;
    gl_Position = eyeCamera().viewProjection * world;
}
