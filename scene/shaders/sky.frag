#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// The showroom's sky seen through each pixel of each eye.

#include "scene_interface.glsl"
#include "image_based_light.glsl"

layout(location = 0) in vec3 direction;

layout(location = 0) out vec4 fragColor;

layout(set = 3, binding = 0) uniform SkyMaterial {
    vec4 environment; // x: 1 when the specular map is there
} material;

layout(set = 4, binding = 0) uniform sampler2D specularMap;

void main() {
    vec3 radiance;
    if (material.environment.x > 0.5) {
        radiance = skyRadiance(specularMap, direction);
    } else {
        // Without the environment's maps: a plain grey sky over a darker floor.
        const vec3 horizon = vec3(0.55, 0.57, 0.6);
        const float up = normalize(direction).y;
        radiance = up >= 0.0 ? mix(horizon, vec3(0.42, 0.46, 0.55), up) : horizon * 0.6;
    }
    fragColor = vec4(pow(max(radiance, vec3(0.0)), vec3(1.0 / 2.2)), 1.0);
}
