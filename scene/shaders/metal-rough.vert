#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// An imported model's surfaces, drawn for both eyes in one pass.

#include "scene_interface.glsl"

// The picking side finds the positions by this input's name.
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec3 vertexNormal;
layout(location = 2) in vec2 vertexTexCoord;
layout(location = 3) in vec4 vertexTangent;
layout(location = 4) in vec2 vertexTexCoord1;
layout(location = 5) in vec4 vertexColor;

layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec4 worldTangent;
layout(location = 3) out vec2 texCoord0;
layout(location = 4) out vec2 texCoord1;
layout(location = 5) out vec4 color;

void main() {
    const vec4 world = entity.world * vec4(vertexPosition, 1.0);
    worldPosition = world.xyz;
    // The inverse transpose keeps normals upright under non-uniform scale;
    // tangents lie in the surface and follow the matrix itself.
    worldNormal = transpose(inverse(mat3(entity.world))) * vertexNormal;
    worldTangent = vec4(mat3(entity.world) * vertexTangent.xyz, vertexTangent.w);
    texCoord0 = vertexTexCoord;
    texCoord1 = vertexTexCoord1;
    color = vertexColor;
    gl_Position = eyeCamera().viewProjection * world;
}
