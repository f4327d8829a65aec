#version 450
#extension GL_EXT_multiview : require
#extension GL_GOOGLE_include_directive : require
// Metallic-roughness shading of an imported model: the scene's lights with a
// GGX highlight, the showroom's environment as image-based light (or a flat
// ambient without it), emissive light, alpha mask and blend, and surfaces
// seen from behind: hidden, or lit from their other side when double-sided.

#include "scene_interface.glsl"
#include "image_based_light.glsl"

const float kPi = 3.14159265358979;
// The showroom's environment is baked in display units (1 = white) and the
// scene's lights already give the direct light: both at full strength
// overexpose light materials (a white quad reads as flat white, its normal
// map lost), so the environment fills at half, about what the even surround
// gives without the maps.
const float kEnvironmentStrength = 0.5;

layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec4 worldTangent;
layout(location = 3) in vec2 texCoord0;
layout(location = 4) in vec2 texCoord1;
layout(location = 5) in vec4 color;

layout(location = 0) out vec4 fragColor;

// The two rows of a texture's coordinate transform; row0.w picks the
// coordinate set, row1.w is 1 when there is a texture.
struct TextureTransform {
    vec4 row0;
    vec4 row1;
};

// 240 bytes, filled by the model's material.
layout(set = 3, binding = 0) uniform MetalRoughMaterial {
    vec4 baseColorFactor;  // 0
    vec4 emissive;         // 16: factor times strength
    vec4 factors;          // 32: metallic, roughness, normal scale, occlusion strength
    vec4 modes;            // 48: alpha mode (0 opaque, 1 mask, 2 blend), cutoff, double-sided, unlit
    vec4 environment;      // 64: 1 with image-based light
    TextureTransform textures[5]; // 80: base colour, metal-rough, normal, occlusion, emissive
} material;

layout(set = 4, binding = 0) uniform sampler2D baseColorMap;
layout(set = 4, binding = 1) uniform sampler2D metalRoughMap;
layout(set = 4, binding = 2) uniform sampler2D normalMap;
layout(set = 4, binding = 3) uniform sampler2D occlusionMap;
layout(set = 4, binding = 4) uniform sampler2D emissiveMap;
layout(set = 4, binding = 5) uniform sampler2D irradianceMap;
layout(set = 4, binding = 6) uniform sampler2D specularMap;
layout(set = 4, binding = 7) uniform sampler2D brdfMap;

vec4 sampled(sampler2D map, TextureTransform t, vec4 fallback) {
    if (t.row1.w < 0.5)
        return fallback;
    const vec3 uv = vec3(t.row0.w > 0.5 ? texCoord1 : texCoord0, 1.0);
    return texture(map, vec2(dot(t.row0.xyz, uv), dot(t.row1.xyz, uv)));
}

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

vec3 displayed(vec3 linear) {
    return pow(max(linear, vec3(0.0)), vec3(1.0 / 2.2));
}

void main() {
    // Every texture is read before anything is discarded, while the whole
    // quad of fragments still runs.
    const vec4 texel = sampled(baseColorMap, material.textures[0], vec4(1.0));
    const vec4 metalRough = sampled(metalRoughMap, material.textures[1], vec4(1.0));
    const vec3 mapped = sampled(normalMap, material.textures[2], vec4(0.5, 0.5, 1.0, 1.0)).rgb;
    const float occluded = sampled(occlusionMap, material.textures[3], vec4(1.0)).r;
    const vec3 glow = sampled(emissiveMap, material.textures[4], vec4(1.0)).rgb;

    const bool doubleSided = material.modes.z > 0.5;
    // One-sided surfaces are not seen from behind.
    if (!gl_FrontFacing && !doubleSided)
        discard;
    const vec4 base = material.baseColorFactor * color * texel;
    const int alphaMode = int(material.modes.x + 0.5);
    if (alphaMode == 1 && base.a < material.modes.y)
        discard;
    const float alpha = alphaMode == 2 ? base.a : 1.0;
    const vec3 emissive = material.emissive.rgb * glow;
    if (material.modes.w > 0.5) {
        fragColor = vec4(displayed(base.rgb), alpha);
        return;
    }

    vec3 n = normalize(worldNormal);
    if (!gl_FrontFacing)
        n = -n;
    if (material.textures[2].row1.w > 0.5) {
        const vec3 t = normalize(worldTangent.xyz - n * dot(n, worldTangent.xyz));
        const vec3 b = cross(n, t) * (worldTangent.w < 0.0 ? -1.0 : 1.0);
        const float scale = material.factors.z;
        n = normalize(mat3(t, b, n) * ((mapped * 2.0 - 1.0) * vec3(scale, scale, 1.0)));
    }
    const float metallic = clamp(material.factors.x * metalRough.b, 0.0, 1.0);
    const float roughness = clamp(material.factors.y * metalRough.g, 0.04, 1.0);
    const float occlusion = mix(1.0, occluded, material.factors.w);

    const vec3 v = normalize(eyePosition() - worldPosition);
    const vec3 f0 = mix(vec3(0.04), base.rgb, metallic);
    const vec3 diffuseColor = base.rgb * (1.0 - metallic);
    const float nv = max(dot(n, v), 1e-4);
    vec3 lit = vec3(0.0);
    const int count = clamp(lighting.lightCount, 0, kMaxLights);
    for (int i = 0; i < count; ++i) {
        const Light light = lighting.lights[i];
        vec3 l;
        const float amount = incoming(light, worldPosition, l);
        const vec3 h = normalize(l + v);
        const float nl = max(dot(n, l), 0.0);
        const float nh = max(dot(n, h), 0.0);
        const float a2 = roughness * roughness * roughness * roughness;
        const float d = a2 / (kPi * pow(nh * nh * (a2 - 1.0) + 1.0, 2.0));
        const float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
        const float g = nl / (nl * (1.0 - k) + k) * nv / (nv * (1.0 - k) + k);
        const vec3 f = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
        const vec3 specular = d * g * f / max(4.0 * nl * nv, 1e-4);
        lit += ((1.0 - f) * diffuseColor / kPi + specular) * light.color.rgb * amount * nl * kPi;
    }
    vec3 ambient;
    if (material.environment.x > 0.5) {
        ambient = kEnvironmentStrength *
                  imageBasedLight(irradianceMap, specularMap, brdfMap, n, v, base.rgb, metallic, roughness);
    } else {
        // Without the environment's maps: an even grey surround.
        const vec3 fresnel = f0 + (max(vec3(1.0 - roughness), f0) - f0) * pow(1.0 - nv, 5.0);
        ambient = diffuseColor * 0.45 + fresnel * mix(0.4, 0.35, roughness);
    }
    fragColor = vec4(displayed(lit + ambient * occlusion + emissive), alpha);
}
