#include "stereo_image_material.h"

#include "image_texture.h"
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
    m_map = new Qt3DRender::QParameter(QStringLiteral("stereoImageMap"), texture, this);
    addParameter(m_map);
}

StereoImageMaterial::~StereoImageMaterial() = default;

QVector2D StereoImageMaterial::textureSize() const {
    const Qt3DRender::QAbstractTexture* shown = m_imageTexture ? m_imageTexture : texture;
    return QVector2D(float(shown->width()), float(shown->height()));
}

void StereoImageMaterial::setImage(const QImage& image) {
    if (image.isNull())
        return;
    // Photographs are often far larger than the view: mipmaps keep the
    // reduced picture smooth. Filtering at the picture's outer edges must not
    // wrap round to the other side.
    Qt3DRender::QTexture2D* imageTexture = createImageTexture(image, false, this);
    m_map->setValue(QVariant::fromValue(static_cast<Qt3DRender::QAbstractTexture*>(imageTexture)));
    delete m_imageTexture;
    m_imageTexture = imageTexture;
    emit textureSizeChanged();
}
