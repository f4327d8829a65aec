#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// Phong lighting of the model's texture by the scene's lights.

#include "scene_interface.glsl"

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec2 texCoord;

layout(location = 0) out vec4 fragColor;

// 64 bytes, filled by the model's material.
layout(set = 3, binding = 0) uniform PhongMaterial {
    vec4 ambient;     // 0
    vec4 diffuse;     // 16
    vec4 specular;    // 32
    uint useNormalMap; // 48: not used by this program
    uint useTexture;   // 52: 1 multiplies the colours by the texture
    uvec2 reserved;    // 56
} material;

layout(set = 4, binding = 0) uniform sampler2D diffuseTexture;

const float kShininess = 32.0;

// How much of `light` reaches `position` and from where (towards the light).
float incoming(Light light, vec3 position, out vec3 towardsLight) {
    if (light.type == 1) {
        towardsLight = normalize(-light.direction);
        return light.intensity;
    }
    const vec3 offset = light.worldPosition - position;
    const float distance = length(offset);
    towardsLight = offset / max(distance, 1e-6);
    const float attenuation = light.constantAttenuation + light.linearAttenuation * distance +
                              light.quadraticAttenuation * distance * distance;
    float amount = light.intensity / max(attenuation, 1e-6);
    if (light.type == 2) {
        const float cosine = dot(-towardsLight, normalize(light.spotDirection));
        amount *= step(cos(radians(light.cutOffAngle)), cosine);
    }
    return amount;
}

void main() {
    const vec3 n0 = normalize(worldNormal);
    const vec3 towardsEye = normalize(eyePosition() - worldPosition);
    // The terrain is seen from both sides: light the side that faces the eye.
    const vec3 n = dot(n0, towardsEye) < 0.0 ? -n0 : n0;

    const vec4 texel = material.useTexture != 0u ? texture(diffuseTexture, texCoord) : vec4(1.0);
    const vec3 base = material.diffuse.rgb * texel.rgb;

    vec3 color = material.ambient.rgb * texel.rgb;
    const int count = clamp(lighting.lightCount, 0, kMaxLights);
    for (int i = 0; i < count; ++i) {
        const Light light = lighting.lights[i];
        vec3 towardsLight;
        const float amount = incoming(light, worldPosition, towardsLight);
        const float lambert = max(dot(n, towardsLight), 0.0);
        const vec3 halfway = normalize(towardsLight + towardsEye);
        const float shine = lambert > 0.0 ? pow(max(dot(n, halfway), 0.0), kShininess) : 0.0;
        color += amount * light.color.rgb * (lambert * base + shine * material.specular.rgb);
    }
    fragColor = vec4(color, material.diffuse.a * texel.a);
}
