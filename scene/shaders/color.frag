#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// One plain colour, shaded towards the eye so that a ball reads as a ball.

#include "scene_interface.glsl"

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;

layout(location = 0) out vec4 fragColor;

layout(set = 3, binding = 0) uniform ColorMaterial {
    vec4 color;
} material;

void main() {
    const vec3 towardsEye = normalize(eyePosition() - worldPosition);
    const float facing = abs(dot(normalize(worldNormal), towardsEye));
    // Full colour where the surface faces the eye, 60 % at the silhouette.
    fragColor = vec4(material.color.rgb * (0.6 + 0.4 * facing), material.color.a);
}
