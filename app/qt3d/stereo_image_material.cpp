#include "stereo_image_material.h"

#include "opengl_effect.h"

#include <Qt3DRender/QParameter>
#include <Qt3DRender/QTexture>

namespace {

// The quad already lives in clip space.
constexpr char kVertexShader[] = R"(#version 150 core
in vec2 vertexPosition;
in vec2 vertexTexCoord;
out vec2 texCoord;
void main()
{
    texCoord = vertexTexCoord;
    gl_Position = vec4(vertexPosition, 0.0, 1.0);
}
)";

constexpr char kFragmentShader[] = R"(#version 150 core
uniform sampler2D stereoImageMap;
in vec2 texCoord;
out vec4 fragColor;
void main()
{
    fragColor = texture(stereoImageMap, texCoord);
}
)";

} // namespace

StereoImageMaterial::StereoImageMaterial(const QUrl& source, Qt3DCore::QNode* parent)
    : Qt3DRender::QMaterial(parent)
    , texture(new Qt3DRender::QTextureLoader(this)) {
    setEffect(createOpenGLEffect(kVertexShader, kFragmentShader, this));
    // The quad puts the picture's v = 0 at the top of the view, so the first
    // image row must stay at v = 0. Qt 3D's loader flips images by default
    // (to OpenGL's bottom-up rows), which would show the photograph upside down.
    texture->setMirrored(false);
    texture->setSource(source);
    connect(texture, &Qt3DRender::QAbstractTexture::widthChanged, this,
            &StereoImageMaterial::textureSizeChanged);
    connect(texture, &Qt3DRender::QAbstractTexture::heightChanged, this,
            &StereoImageMaterial::textureSizeChanged);
    addParameter(new Qt3DRender::QParameter(QStringLiteral("stereoImageMap"), texture, this));
}

StereoImageMaterial::~StereoImageMaterial() = default;

QVector2D StereoImageMaterial::textureSize() const {
    return QVector2D(float(texture->width()), float(texture->height()));
}
