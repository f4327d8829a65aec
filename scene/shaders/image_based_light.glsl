// Image-based light of the showroom environment, from the three maps the
// asset generator bakes into the scene folder:
//   environment_irradiance.dds  cosine-weighted irradiance over π (one level)
//   environment_specular.dds    GGX-prefiltered radiance, level m for
//                               perceptual roughness m / 5; level 0 is the sky
//   environment_brdf.dds        split-sum (scale, bias) of F0 at
//                               (N·V, roughness)
// The maps come in as sampler parameters so that each program picks its own
// bindings. Their samplers: linear filtering, linear between mip levels, u
// repeating (the maps wrap around at u = 0 and 1), v clamped to the edge. The
// BRDF table does not wrap; it is read between its outer texel centres, so the
// same sampler serves it too.
//
// Directions are in world space, y up. All three maps are equirectangular:
//   u = 0.5 + atan(d.x, -d.z) / 2π   (u = 0.5 looks along -z, u = 0.75 along +x,
//                                     the seam u = 0 = 1 lies along +z)
//   v = acos(d.y) / π                (v = 0 straight up, v = 1 straight down)
// with the first row of the texture at v = 0. The asset generator bakes with
// exactly this mapping (tools/asset_generator/equirectangular_map.h).

#ifndef IMAGE_BASED_LIGHT_GLSL
#define IMAGE_BASED_LIGHT_GLSL

const float kEnvironmentPi = 3.14159265358979;
// The specular map's last level, the one for roughness 1.
const float kEnvironmentRoughestLevel = 5.0;

vec2 environmentCoordinate(vec3 direction) {
    vec3 d = normalize(direction);
    // atan has no value straight up or down; any u names the pole.
    float u = (d.x == 0.0 && d.z == 0.0) ? 0.5 : 0.5 + atan(d.x, -d.z) / (2.0 * kEnvironmentPi);
    float v = acos(clamp(d.y, -1.0, 1.0)) / kEnvironmentPi;
    return vec2(u, v);
}

// Ambient radiance that a metallic-roughness surface sends towards the viewer:
// the irradiance map times the diffuse colour, plus the prefiltered
// environment along the mirror direction times the split-sum Fresnel term.
// The diffuse part keeps what the specular part leaves (1 - F · scale - bias).
// Occlusion is the caller's to multiply in.
vec3 imageBasedLight(sampler2D irradianceMap, sampler2D specularMap, sampler2D brdfMap, vec3 normal,
                     vec3 toViewer, vec3 baseColor, float metallic, float roughness) {
    vec3 n = normalize(normal);
    vec3 v = normalize(toViewer);
    float nDotV = clamp(dot(n, v), 1e-4, 1.0);
    float r = clamp(roughness, 0.0, 1.0);
    float m = clamp(metallic, 0.0, 1.0);

    vec3 f0 = mix(vec3(0.04), baseColor, m);
    vec2 halfTexel = 0.5 / vec2(textureSize(brdfMap, 0));
    vec2 brdf = textureLod(brdfMap, clamp(vec2(nDotV, r), halfTexel, 1.0 - halfTexel), 0.0).rg;
    vec3 specularWeight = f0 * brdf.x + brdf.y;

    vec3 reflected = reflect(-v, n);
    vec3 specular = textureLod(specularMap, environmentCoordinate(reflected), r * kEnvironmentRoughestLevel).rgb;
    // One level only, so no derivatives are taken across the u seam.
    vec3 irradiance = textureLod(irradianceMap, environmentCoordinate(n), 0.0).rgb;

    vec3 diffuse = irradiance * baseColor * (1.0 - m) * (vec3(1.0) - specularWeight);
    return diffuse + specular * specularWeight;
}

// The showroom's sky behind everything along `direction`: the sharp level.
vec3 skyRadiance(sampler2D specularMap, vec3 direction) {
    return textureLod(specularMap, environmentCoordinate(direction), 0.0).rgb;
}

#endif
