/*
 * Sets up a material whose colour is computed entirely in its own two shaders, from three textures
 * and a set of uniforms, with no lights. The constructor turns the given parameters and the
 * constants below into QParameter objects, then adds the effect and the textures. Qt 3D matches a
 * parameter to a uniform by name, so the names in the shaders and in the constructor must change
 * together.
 */
#include "glossy_material.h"

#include "material_texture.h"
#include "opengl_effect.h"

#include <QVector3D>
#include <Qt3DRender/QParameter>
#include <Qt3DRender/QTexture>

namespace all {

namespace {

// The w of 0 keeps the model's translation out of the normal. postColor is white at a
// postVertexColor of 0, whatever the mesh holds, and the full vertex colour at 1; postGain scales
// its alpha too.
constexpr char kVertexShader[] = R"(#version 150 core
in vec3 vertexPosition;
in vec3 vertexNormal;
in vec2 vertexTexCoord;
in vec4 vertexColor;

uniform mat4 modelView;
uniform mat4 mvp;
uniform vec3 normalScaling;
uniform float postVertexColor;
uniform float postGain;

out vec3 normalSem;
out vec2 texCoord;
out vec4 postColor;

void main()
{
    // Left unnormalised on purpose: its length sets how far the normal map tilts it.
    normalSem = (modelView * vec4(vertexNormal, 0.0)).xyz * normalScaling;
    texCoord = vertexTexCoord;
    postColor = mix(vec4(1.0), vertexColor, postVertexColor) * postGain;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)";

// The weight f runs from 0 for a normal facing the viewer to 1 at the edge. A normal-map texel of
// 0.5 gives no tilt; a red value of 1.0 gives an offset of 2 at a gain of 2. For normalSem = (0,
// 0, 1) that makes n.z about 0.45 and f about 0.31, but for a length of 4 n.z is about 0.89 and f
// about 0.01. n.xy is then mapped from -1..1 to 0..1, so a facing normal reads the middle of the
// sphere map.
constexpr char kFragmentShader[] = R"(#version 150 core
uniform sampler2D semMap;
uniform sampler2D diffuseMap;
uniform sampler2D normalMap;
uniform float normalMapGain;
uniform vec3 semInner;
uniform vec3 semOuter;
uniform float semGain;
uniform vec3 difInner;
uniform vec3 difOuter;
uniform float difGain;
uniform float gammax;

in vec3 normalSem;
in vec2 texCoord;
in vec4 postColor;

out vec4 fragColor;

void main()
{
    vec2 tc = vec2(texCoord.x, 1.0 - texCoord.y);
    vec2 offset = (texture(normalMap, tc).xy * 2.0 - 1.0) * normalMapGain;
    vec3 n = normalize(normalSem + vec3(offset, 0.0));
    float f = (1.0 - n.z) * (1.0 - n.z);
    vec3 diffuse = texture(diffuseMap, tc).rgb * mix(difInner, difOuter, f) * difGain;
    vec3 sem = texture(semMap, n.xy * 0.5 + 0.5).rgb * mix(semInner, semOuter, f) * semGain;
    vec4 color = postColor * vec4(diffuse + sem, 1.0);
    fragColor = vec4(pow(color.rgb, vec3(gammax)), color.a);
}
)";

constexpr float kNormalMapGain = 2.0f;
constexpr float kPostGain = 1.0f;
// An exponent above 1 darkens the middle tones: 0.5 becomes about 0.44, while 0 and 1 stay as they
// are.
constexpr double kGammax = 1.2;

// QParameter takes a QVariant, and QVector3D is a type Qt 3D can pass to a vec3 uniform.
QVector3D toVector(const Float3& v) {
    return QVector3D(v[0], v[1], v[2]);
}

} // namespace

GlossyMaterial::GlossyMaterial(const MaterialTextures& textures, const GlossyParameters& parameters,
                               Qt3DCore::QNode* parent)
    : Qt3DRender::QMaterial(parent) {
    using Qt3DRender::QAbstractTexture;
    using Qt3DRender::QParameter;

    // The values are read once here, so later changes to the caller's parameters have no effect on
    // the material.
    const std::pair<const char*, QVariant> values[] = {
        {"normalMapGain", kNormalMapGain},
        {"semInner", toVector(parameters.semInner)},
        {"semOuter", toVector(parameters.semOuter)},
        {"semGain", parameters.semGain},
        {"difInner", toVector(parameters.difInner)},
        {"difOuter", toVector(parameters.difOuter)},
        {"difGain", parameters.difGain},
        {"normalScaling", toVector(parameters.normalScaling)},
        {"postVertexColor", parameters.postVertexColor},
        {"postGain", kPostGain},
        {"gammax", kGammax},
    };
    for (const auto& [name, value] : values)
        addParameter(new QParameter(QString::fromLatin1(name), value, this));

    setEffect(createOpenGLEffect(kVertexShader, kFragmentShader, this));

    const TextureSettings semSettings{true, QAbstractTexture::LinearMipMapLinear, QAbstractTexture::Linear,
                                      false, 16.0f};
    const TextureSettings diffuseSettings{true, QAbstractTexture::Nearest, QAbstractTexture::Linear, true,
                                          16.0f};
    // Nearest for both filters gives the shader the stored texels, without blending neighbouring
    // tilts.
    const TextureSettings normalSettings{false, QAbstractTexture::Nearest, QAbstractTexture::Nearest, true,
                                         0.0f};
    addParameter(new QParameter(QStringLiteral("semMap"),
                                createMaterialTexture(textures.semMap, semSettings, this), this));
    addParameter(new QParameter(QStringLiteral("diffuseMap"),
                                createMaterialTexture(textures.diffuseMap, diffuseSettings, this), this));
    addParameter(new QParameter(QStringLiteral("normalMap"),
                                createMaterialTexture(textures.normalMap, normalSettings, this), this));
}

GlossyMaterial::~GlossyMaterial() = default;

} // namespace all
