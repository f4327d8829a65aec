#version 450
// The introspection tests' fragment stage with the same interface and other code:
// pipelines of the two must not be mistaken for each other.

layout(location = 0) in vec3 inNormal;
layout(location = 1) in vec2 inTexCoord;
layout(location = 0) out vec4 colour;

struct LightProbe {
    vec3 direction;
    float intensity;
};

layout(set = 1, binding = 0) uniform ShowroomMaterial {
    vec4 baseColor;
    LightProbe probe;
    vec2 tiling;
    float roughness;
    float metalness;
    uvec4 flags;
} material;

layout(set = 1, binding = 1) uniform sampler2D baseColorMap;
layout(set = 1, binding = 2) uniform sampler2D detailMaps[2][3];

layout(push_constant) uniform FragmentPushConstants {
    layout(offset = 16) vec4 tint;
} pushed;

void main() {
    vec4 detail = texture(detailMaps[1][2], inTexCoord);
    colour = material.baseColor * texture(baseColorMap, inTexCoord) * detail * pushed.tint;
    colour.rgb *= max(dot(inNormal, -material.probe.direction), 0.0) * material.metalness;
}
