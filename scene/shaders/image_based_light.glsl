// Image-based light from the showroom's environment: an irradiance map and a
// prefiltered specular map, both equirectangular with y up, and the split-sum
// BRDF table (u = N.V, v = roughness). The specular map's level m holds
// roughness m / (levels - 1), level 0 being the sky itself.
//
// Samplers repeat in u, clamp in v and filter trilinearly.

const float kPi = 3.14159265358979;

// Where `direction` lies in an equirectangular map: u around the vertical
// axis, v from the zenith (0) to the nadir (1).
vec2 environmentCoordinate(vec3 direction) {
    const vec3 d = normalize(direction);
    return vec2(atan(d.z, d.x) / (2.0 * kPi) + 0.5, acos(clamp(d.y, -1.0, 1.0)) / kPi);
}

// The ambient radiance a surface reflects towards the viewer: the diffuse
// share from the irradiance map, the specular share from the level of the
// prefiltered map its roughness picks, weighted by the BRDF table. The
// caller multiplies by the occlusion.
vec3 imageBasedLight(sampler2D irradianceMap, sampler2D specularMap, sampler2D brdfMap, vec3 normal,
                     vec3 toViewer, vec3 baseColor, float metallic, float roughness) {
    const vec3 n = normalize(normal);
    const vec3 v = normalize(toViewer);
    const float nv = clamp(dot(n, v), 0.0, 1.0);
    const vec3 f0 = mix(vec3(0.04), baseColor, metallic);
    const vec3 diffuse = textureLod(irradianceMap, environmentCoordinate(n), 0.0).rgb * baseColor * (1.0 - metallic);
    const float levels = float(textureQueryLevels(specularMap));
    const vec3 prefiltered =
        textureLod(specularMap, environmentCoordinate(reflect(-v, n)), roughness * (levels - 1.0)).rgb;
    const vec2 split = textureLod(brdfMap, vec2(nv, roughness), 0.0).rg;
    return diffuse + prefiltered * (f0 * split.x + split.y);
}

// The sky seen along `direction`.
vec3 skyRadiance(sampler2D specularMap, vec3 direction) {
    return textureLod(specularMap, environmentCoordinate(direction), 0.0).rgb;
}
