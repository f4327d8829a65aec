/*
 * Draws a textured background with its own pair of GLSL 1.50 shaders, which the constructor wraps
 * into an effect. The vertex stage places the mesh and passes a brightness factor on; the fragment
 * stage samples the picture, scales it and applies an exponent. Parameters reach the shaders by
 * name, so the strings in the constructor must match the uniform names.
 */
#include "skybox_material.h"

#include "material_texture.h"
#include "opengl_effect.h"

#include <Qt3DRender/QParameter>
#include <Qt3DRender/QTexture>

namespace all {

namespace {

// The perspective divide turns z into 0.99999 for every vertex, for example 50 * 0.99999 / 50,
// which is just inside the clip limit of 1.
constexpr char kVertexShader[] = R"(#version 150 core
in vec3 vertexPosition;
in vec2 vertexTexCoord;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;
uniform float postGain;

out vec2 texCoord;
out vec4 postColor;

void main()
{
    texCoord = vertexTexCoord;
    postColor = vec4(postGain, postGain, postGain, 1.0);
    // The camera's rotation only: the sky stays around the viewer wherever it goes.
    mat4 rotation = mat4(mat3(viewMatrix));
    vec4 position = projectionMatrix * rotation * modelMatrix * vec4(vertexPosition, 1.0);
    // Just before the far plane, whatever the clip planes: a model framed a
    // hundredth of a unit or a thousand units away keeps the sky behind it
    // instead of clipping it away.
    gl_Position = vec4(position.xy, position.w * 0.99999, position.w);
}
)";

// The v coordinate is flipped, so 0.25 samples at 0.75. The exponent touches rgb only: with gammax
// at 1.2 a value of 0.5 comes out near 0.435, while alpha passes through.
constexpr char kFragmentShader[] = R"(#version 150 core
uniform sampler2D diffuseMap;
uniform float gammax;

in vec2 texCoord;
in vec4 postColor;

out vec4 fragColor;

void main()
{
    vec4 color = texture(diffuseMap, vec2(texCoord.x, 1.0 - texCoord.y)) * postColor;
    fragColor = vec4(pow(color.rgb, vec3(gammax)), color.a);
}
)";

} // namespace

SkyboxMaterial::SkyboxMaterial(const MaterialTextures& textures, const GlossyParameters&,
                               Qt3DCore::QNode* parent)
    : Qt3DRender::QMaterial(parent) {
    using Qt3DRender::QAbstractTexture;
    using Qt3DRender::QParameter;

    addParameter(new QParameter(QStringLiteral("postGain"), 1.0f, this));
    addParameter(new QParameter(QStringLiteral("gammax"), 1.2, this));
    setEffect(createOpenGLEffect(kVertexShader, kFragmentShader, this));
    const TextureSettings diffuseSettings{true, QAbstractTexture::Nearest, QAbstractTexture::Linear, true,
                                          16.0f};
    addParameter(new QParameter(QStringLiteral("diffuseMap"),
                                createMaterialTexture(textures.diffuseMap, diffuseSettings, this), this));
}

SkyboxMaterial::~SkyboxMaterial() = default;

} // namespace all
