#include "stereo_output_material.h"

#include "opengl_effect.h"

#include <Qt3DRender/QAbstractTexture>
#include <Qt3DRender/QParameter>

namespace {

constexpr char kVertexShader[] = R"(#version 150 core
in vec2 vertexPosition;
out vec2 texCoord;
void main()
{
    texCoord = vertexPosition * 0.5 + 0.5;
    gl_Position = vec4(vertexPosition, 0.0, 1.0);
}
)";

// outputMode follows StereoOutput: 0 side by side, 1 anaglyph, 2 left eye, 3 right eye.
// The anaglyph mix is the one the Vulkan program's composition uses, so both
// programs look alike through the same glasses.
constexpr char kFragmentShader[] = R"(#version 150 core
uniform sampler2D leftEye;
uniform sampler2D rightEye;
uniform int outputMode;
in vec2 texCoord;
out vec4 fragColor;
void main()
{
    if (outputMode == 1) {
        vec3 left = texture(leftEye, texCoord).rgb;
        vec3 right = texture(rightEye, texCoord).rgb;
        fragColor = vec4(left.r, left.g, dot(right, vec3(0.15, 0.15, 0.7)), 1.0);
    } else if (outputMode == 2) {
        fragColor = vec4(texture(leftEye, texCoord).rgb, 1.0);
    } else if (outputMode == 3) {
        fragColor = vec4(texture(rightEye, texCoord).rgb, 1.0);
    } else if (texCoord.x < 0.5) {
        fragColor = vec4(texture(leftEye, vec2(texCoord.x * 2.0, texCoord.y)).rgb, 1.0);
    } else {
        fragColor = vec4(texture(rightEye, vec2(texCoord.x * 2.0 - 1.0, texCoord.y)).rgb, 1.0);
    }
}
)";

int shaderMode(StereoOutput output) {
    switch (output) {
    case StereoOutput::Anaglyph:
        return 1;
    case StereoOutput::LeftEye:
        return 2;
    case StereoOutput::RightEye:
        return 3;
    case StereoOutput::SideBySide:
    case StereoOutput::QuadBuffer:
        break;
    }
    return 0;
}

} // namespace

StereoOutputMaterial::StereoOutputMaterial(Qt3DRender::QAbstractTexture* leftEye,
                                           Qt3DRender::QAbstractTexture* rightEye, Qt3DCore::QNode* parent)
    : Qt3DRender::QMaterial(parent)
    , m_outputMode(new Qt3DRender::QParameter(QStringLiteral("outputMode"), 0, this)) {
    setEffect(createOpenGLEffect(kVertexShader, kFragmentShader, this));
    addParameter(new Qt3DRender::QParameter(QStringLiteral("leftEye"), leftEye, this));
    addParameter(new Qt3DRender::QParameter(QStringLiteral("rightEye"), rightEye, this));
    addParameter(m_outputMode);
}

StereoOutputMaterial::~StereoOutputMaterial() = default;

void StereoOutputMaterial::setOutput(StereoOutput output) {
    m_outputMode->setValue(shaderMode(output));
}
