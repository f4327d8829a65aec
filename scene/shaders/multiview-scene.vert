#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// The model: lit and textured, drawn for both eyes in one pass.

#include "scene_interface.glsl"

// The picking side finds the positions by this input's name.
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec2 texCoord;

void main() {
    const vec4 world = entity.world * vec4(vertexPosition, 1.0);
    worldPosition = world.xyz;
    // The inverse transpose keeps normals upright under non-uniform scale.
    worldNormal = transpose(inverse(mat3(entity.world))) * vertexNormal;
    texCoord = vertexTexCoord;
    gl_Position = eyeCamera().viewProjection * world;
}
