/*
 * Shades imported surfaces with a GLSL program fed partly by Qt 3D (matrices, eye, lights) and
 * partly by this material's parameters. The constructor turns one imported material into an effect
 * with its culling and blending states, then into uniforms: first the plain factors, then a
 * sampler and two vectors per texture. The fragment shader settles base colour and alpha first,
 * leaves early for masked-out and unlit surfaces, and otherwise sums lights, environment and
 * emission. Uniform names tie the two halves together, so a name changed on one side must change
 * on the other.
 */
#include "metal_rough_material.h"

#include "opengl_effect.h"

#include <QVector3D>
#include <QVector4D>
#include <Qt3DRender/QAbstractTexture>
#include <Qt3DRender/QBlendEquation>
#include <Qt3DRender/QBlendEquationArguments>
#include <Qt3DRender/QCullFace>
#include <Qt3DRender/QEffect>
#include <Qt3DRender/QParameter>
#include <Qt3DRender/QRenderPass>
#include <Qt3DRender/QTechnique>
#include <cmath>

namespace {

// Normals go through the normal matrix, which keeps them perpendicular to the surface under uneven
// scaling; tangents lie in the surface and go through the model matrix itself. The tangent's w is
// a sign, not a coordinate, and passes through untouched: the fragment shader flips the bitangent
// where it is negative.
constexpr char kVertexShader[] = R"(#version 150 core
in vec3 vertexPosition;
in vec3 vertexNormal;
in vec4 vertexTangent;
in vec2 vertexTexCoord;
in vec2 vertexTexCoord1;
in vec4 vertexColor;
out vec3 worldPosition;
out vec3 worldNormal;
out vec4 worldTangent;
out vec2 uv0;
out vec2 uv1;
out vec4 color;
uniform mat4 modelMatrix;
uniform mat3 modelNormalMatrix;
uniform mat4 mvp;
void main()
{
    worldPosition = vec3(modelMatrix * vec4(vertexPosition, 1.0));
    worldNormal = modelNormalMatrix * vertexNormal;
    worldTangent = vec4(mat3(modelMatrix) * vertexTangent.xyz, vertexTangent.w);
    uv0 = vertexTexCoord;
    uv1 = vertexTexCoord1;
    color = vertexColor;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)";

// Metallic-roughness shading: the lights Qt 3D hands over (the headlight) with
// a GGX highlight, the showroom's sphere map as the environment, and the
// material's textures, each with its coordinate set and transform.
constexpr char kFragmentShader[] = R"(#version 150 core
in vec3 worldPosition;
in vec3 worldNormal;
in vec4 worldTangent;
in vec2 uv0;
in vec2 uv1;
in vec4 color;
out vec4 fragColor;

const int MAX_LIGHTS = 8;
struct Light {
    int type;
    vec3 color;
    float intensity;
    vec3 position;
    vec3 direction;
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
    float cutOffAngle;
};
uniform Light lights[MAX_LIGHTS];
uniform int lightCount;
uniform vec3 eyePosition;
uniform mat4 viewMatrix;

uniform vec4 baseColorFactor;
uniform float metallicFactor;
uniform float roughnessFactor;
uniform float normalScale;
uniform float occlusionStrength;
uniform vec3 emissiveFactor;
uniform int alphaMode;
uniform float alphaCutoff;
uniform int unlit;
uniform int doubleSided;
uniform float environmentStrength;
uniform sampler2D environmentMap;

// Per texture: rows of its coordinate transform; row0.w picks the
// coordinate set, row1.w says whether there is a texture at all.
uniform sampler2D baseColorMap;
uniform vec4 baseColorRow0;
uniform vec4 baseColorRow1;
uniform sampler2D metalRoughMap;
uniform vec4 metalRoughRow0;
uniform vec4 metalRoughRow1;
uniform sampler2D normalMap;
uniform vec4 normalRow0;
uniform vec4 normalRow1;
uniform sampler2D occlusionMap;
uniform vec4 occlusionRow0;
uniform vec4 occlusionRow1;
uniform sampler2D emissiveMap;
uniform vec4 emissiveRow0;
uniform vec4 emissiveRow1;

vec4 sampled(sampler2D map, vec4 row0, vec4 row1, vec4 fallback)
{
    if (row1.w < 0.5)
        return fallback;
    vec3 uv = vec3(row0.w > 0.5 ? uv1 : uv0, 1.0);
    return texture(map, vec2(dot(row0.xyz, uv), dot(row1.xyz, uv)));
}

vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }

void main()
{
    vec4 base = baseColorFactor * color;
    vec4 texel = sampled(baseColorMap, baseColorRow0, baseColorRow1, vec4(1.0));
    base *= vec4(toLinear(texel.rgb), texel.a);
    if (alphaMode == 1 && base.a < alphaCutoff)
        discard;
    float alpha = alphaMode == 2 ? base.a : 1.0;
    vec3 emissive = emissiveFactor * toLinear(sampled(emissiveMap, emissiveRow0, emissiveRow1, vec4(1.0)).rgb);
    if (unlit != 0) {
        fragColor = vec4(pow(base.rgb, vec3(1.0 / 2.2)), alpha);
        return;
    }

    vec3 n = normalize(worldNormal);
    if (doubleSided != 0 && !gl_FrontFacing)
        n = -n;
    if (normalRow1.w > 0.5) {
        vec3 t = normalize(worldTangent.xyz - n * dot(n, worldTangent.xyz));
        vec3 b = cross(n, t) * (worldTangent.w < 0.0 ? -1.0 : 1.0);
        vec3 m = sampled(normalMap, normalRow0, normalRow1, vec4(0.5, 0.5, 1.0, 1.0)).rgb * 2.0 - 1.0;
        n = normalize(mat3(t, b, n) * (m * vec3(normalScale, normalScale, 1.0)));
    }
    vec4 mr = sampled(metalRoughMap, metalRoughRow0, metalRoughRow1, vec4(1.0));
    float metallic = clamp(metallicFactor * mr.b, 0.0, 1.0);
    float roughness = clamp(roughnessFactor * mr.g, 0.04, 1.0);
    float occlusion = mix(1.0, sampled(occlusionMap, occlusionRow0, occlusionRow1, vec4(1.0)).r, occlusionStrength);

    vec3 v = normalize(eyePosition - worldPosition);
    vec3 f0 = mix(vec3(0.04), base.rgb, metallic);
    vec3 diffuseColor = base.rgb * (1.0 - metallic);
    float nv = max(dot(n, v), 1e-4);
    vec3 lit = vec3(0.0);
    for (int i = 0; i < lightCount && i < MAX_LIGHTS; ++i) {
        vec3 l = lights[i].type == 1 ? -normalize(lights[i].direction)
                                     : normalize(lights[i].position - worldPosition);
        vec3 h = normalize(l + v);
        float nl = max(dot(n, l), 0.0);
        float nh = max(dot(n, h), 0.0);
        float a2 = roughness * roughness * roughness * roughness;
        float d = a2 / (3.14159 * pow(nh * nh * (a2 - 1.0) + 1.0, 2.0));
        float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
        float g = nl / (nl * (1.0 - k) + k) * nv / (nv * (1.0 - k) + k);
        vec3 f = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
        vec3 specular = d * g * f / max(4.0 * nl * nv, 1e-4);
        lit += ((1.0 - f) * diffuseColor / 3.14159 + specular) * lights[i].color * lights[i].intensity * nl * 3.14159;
    }
    // The environment as a sphere map in view space, as the showroom's
    // materials look it up; rougher surfaces take more of its average.
    vec3 viewNormal = normalize(mat3(viewMatrix) * n);
    vec3 environment = toLinear(texture(environmentMap, viewNormal.xy * 0.5 + 0.5).rgb);
    vec3 fresnel = f0 + (max(vec3(1.0 - roughness), f0) - f0) * pow(1.0 - nv, 5.0);
    vec3 ambient = (diffuseColor * mix(environment, vec3(0.5), 0.5) +
                    fresnel * mix(environment, vec3(0.35), roughness)) * environmentStrength * occlusion;
    vec3 result = lit + ambient + emissive;
    fragColor = vec4(pow(result, vec3(1.0 / 2.2)), alpha);
}
)";

QVector4D vec4(const glm::vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

} // namespace

// Calls `textureOf` here only, once for each of the five texture references that is present, and
// does not keep it. `environment` may be null, which switches the ambient term off.
MetalRoughMaterial::MetalRoughMaterial(const all::ImportedMaterial& source, const TextureLookup& textureOf,
                                       Qt3DRender::QAbstractTexture* environment, Qt3DCore::QNode* parent)
    : Qt3DRender::QMaterial(parent)
    , m_alphaMode(source.alphaMode)
    , m_doubleSided(source.doubleSided) {
    setObjectName(QString::fromStdString(source.name));
    Qt3DRender::QEffect* effect = createOpenGLEffect(kVertexShader, kFragmentShader, this);
    // Relies on createOpenGLEffect() making one technique with one pass; the render states below
    // all go on that pass.
    Qt3DRender::QRenderPass* pass = effect->techniques().constFirst()->renderPasses().constFirst();
    // Said either way: Qt 3D's own default culls back faces.
    auto* cull = new Qt3DRender::QCullFace(pass);
    cull->setMode(source.doubleSided ? Qt3DRender::QCullFace::NoCulling : Qt3DRender::QCullFace::Back);
    pass->addRenderState(cull);
    if (source.alphaMode == all::ImportedAlphaMode::Blend) {
        auto* arguments = new Qt3DRender::QBlendEquationArguments(pass);
        // The shader writes colour that is not multiplied by alpha, so the weighting happens here:
        // alpha 0.25 gives a quarter of the surface and three quarters of what is behind it.
        arguments->setSourceRgb(Qt3DRender::QBlendEquationArguments::SourceAlpha);
        arguments->setDestinationRgb(Qt3DRender::QBlendEquationArguments::OneMinusSourceAlpha);
        // Alpha is not weighted by itself: 0.5 over an opaque target gives 0.5 + 1.0 * 0.5 = 1.0,
        // so the target stays opaque. SourceAlpha here would lower it to 0.75.
        arguments->setSourceAlpha(Qt3DRender::QBlendEquationArguments::One);
        arguments->setDestinationAlpha(Qt3DRender::QBlendEquationArguments::OneMinusSourceAlpha);
        auto* equation = new Qt3DRender::QBlendEquation(pass);
        equation->setBlendFunction(Qt3DRender::QBlendEquation::Add);
        pass->addRenderState(arguments);
        pass->addRenderState(equation);
        // Blended surfaces still write depth: the sky, drawn at the far
        // plane after them, would cover them otherwise.
    }
    setEffect(effect);

    // Each parameter is a child of the material and goes with it. The name has to be spelled
    // exactly as the uniform in the fragment shader.
    const auto parameter = [this](const char* name, const QVariant& value) {
        addParameter(new Qt3DRender::QParameter(QString::fromLatin1(name), value, this));
    };
    parameter("baseColorFactor", vec4(source.baseColorFactor));
    // The shader multiplies metalness by the blue and roughness by the green channel of
    // metalRoughMap; without a texture both channels count as 1 and the factors stand alone. It
    // also keeps roughness at 0.04 or more, since 0 would make the highlight divide zero by zero
    // where normal and half vector coincide.
    parameter("metallicFactor", source.metallicFactor);
    parameter("roughnessFactor", source.roughnessFactor);
    parameter("normalScale", source.normalScale);
    // Sets how far the map's red channel darkens the ambient term: a texel of 0.6 at strength 0.5
    // gives 0.8. Direct light and emission are not affected.
    parameter("occlusionStrength", source.occlusionStrength);
    // The strength is folded into the factor, as the shader has no uniform for it: factor 0.5 at
    // strength 4 arrives as 2.0, with no clamping here.
    const glm::vec3 emissive = source.emissiveFactor * source.emissiveStrength;
    parameter("emissiveFactor", QVector3D(emissive.x, emissive.y, emissive.z));
    // The shader compares this with bare numbers, 1 for the cutoff test and 2 for writing the
    // blended alpha, so the enumerators' values must agree with them.
    parameter("alphaMode", int(source.alphaMode));
    parameter("alphaCutoff", source.alphaCutoff);
    // An unlit surface still takes the cutoff test, then shows its base colour alone, without
    // lights, environment or emission.
    parameter("unlit", source.unlit ? 1 : 0);
    // Switching culling off is not enough: a back face's normal points away from the viewer, and
    // this flag lets the shader negate it.
    parameter("doubleSided", source.doubleSided ? 1 : 0);
    parameter("environmentStrength", environment ? 1.0f : 0.0f);
    parameter("environmentMap", QVariant::fromValue(environment));

    const auto texture = [&](const char* prefix, const all::ImportedTexture& reference) {
        // A reference whose lookup gives null is treated like one that is not present.
        Qt3DRender::QAbstractTexture* image = reference.present() ? textureOf(reference) : nullptr;
        // KHR_texture_transform's matrix: translation * rotation * scale.
        const float c = std::cos(reference.rotation), s = std::sin(reference.rotation);
        const glm::vec2 k = reference.scale, t = reference.offset;
        const QByteArray name(prefix);
        // A sampler without an image is given the environment map instead; the 0 in Row1's w keeps
        // sampled() from reading it and makes it return its fallback.
        parameter((name + "Map").constData(), QVariant::fromValue(image ? image : environment));
        // The dot product of each row with (u, v, 1) gives one coordinate. With no rotation, scale
        // (2, 2) and offset (0.5, 0), the rows start (2, 0, 0.5) and (0, 2, 0), so (0.25, 0.25)
        // becomes (1.0, 0.5). The w here picks the coordinate set by a test against 0.5, so any
        // set above 0 reads the second one.
        parameter((name + "Row0").constData(), QVector4D(c * k.x, s * k.y, t.x, float(reference.texCoord)));
        parameter((name + "Row1").constData(), QVector4D(-s * k.x, c * k.y, t.y, image ? 1.0f : 0.0f));
    };
    // The prefix completes the uniform names: "baseColor" fills baseColorMap, baseColorRow0 and
    // baseColorRow1. The shader converts base colour and emissive texels to linear and uses the
    // other three maps as stored.
    texture("baseColor", source.baseColorTexture);
    texture("metalRough", source.metallicRoughnessTexture);
    // Without a normal map the shader skips the whole tangent frame, so the mesh's tangents matter
    // only when this texture is there.
    texture("normal", source.normalTexture);
    texture("occlusion", source.occlusionTexture);
    texture("emissive", source.emissiveTexture);
}
