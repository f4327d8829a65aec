#version 450
// Vertex stage of the introspection tests: the standard vertex inputs, a camera
// block shared with the fragment stage, a material block of 64 bytes with a
// nested struct, an entity block and a push-constant range.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;

layout(location = 0) out vec3 outNormal;
layout(location = 1) out vec2 outTexCoord;

struct LightProbe {
    vec3 direction;
    float intensity;
};

layout(set = 0, binding = 0) uniform SceneCamera {
    mat4 view;
    mat4 projection;
} camera;

layout(set = 1, binding = 0) uniform ShowroomMaterial {
    vec4 baseColor;    // 0
    LightProbe probe;  // 16: direction 0, intensity 12
    vec2 tiling;       // 32
    float roughness;   // 40
    float metalness;   // 44
    uvec4 flags;       // 48
} material;            // 64 bytes

layout(set = 2, binding = 0) uniform ModelEntity {
    mat4 model;
} entity;

layout(push_constant) uniform VertexPushConstants {
    float pointSize;
    uint index;
} pushed;

void main() {
    vec4 world = entity.model * vec4(position, 1.0);
    gl_Position = camera.projection * camera.view * world;
    gl_PointSize = pushed.pointSize + float(pushed.index + uint(gl_VertexIndex));
    outNormal = normal * material.probe.intensity;
    outTexCoord = texCoord * material.tiling;
}
