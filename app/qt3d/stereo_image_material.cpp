#include "stereo_image_material.h"

#include "opengl_effect.h"

#include <Qt3DRender/QAbstractTextureImage>
#include <Qt3DRender/QParameter>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QTextureImageData>
#include <Qt3DRender/QTextureImageDataGenerator>
#include <Qt3DRender/QTextureWrapMode>

namespace {

// Hands a decoded picture to Qt 3D. Generators compare by the image's cache
// key, which names its pixels without comparing them.
class ImageDataGenerator : public Qt3DRender::QTextureImageDataGenerator {
public:
    explicit ImageDataGenerator(QImage image)
        : m_image(std::move(image)) {}

    Qt3DRender::QTextureImageDataPtr operator()() override {
        auto data = Qt3DRender::QTextureImageDataPtr::create();
        // The first image row stays the first texture row (v = 0), as the
        // quad expects; see the loader's mirroring below.
        data->setImage(m_image);
        return data;
    }
    bool operator==(const Qt3DRender::QTextureImageDataGenerator& other) const override {
        const auto* same = Qt3DCore::functor_cast<ImageDataGenerator>(&other);
        return same && same->m_image.cacheKey() == m_image.cacheKey();
    }
    QT3D_FUNCTOR(ImageDataGenerator)

private:
    QImage m_image;
};

class ImageTextureImage : public Qt3DRender::QAbstractTextureImage {
public:
    ImageTextureImage(QImage image, Qt3DCore::QNode* parent)
        : Qt3DRender::QAbstractTextureImage(parent)
        , m_image(std::move(image)) {}

protected:
    Qt3DRender::QTextureImageDataGeneratorPtr dataGenerator() const override {
        return Qt3DRender::QTextureImageDataGeneratorPtr(new ImageDataGenerator(m_image));
    }

private:
    QImage m_image;
};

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
    auto* imageTexture = new Qt3DRender::QTexture2D(this);
    imageTexture->setFormat(Qt3DRender::QAbstractTexture::RGBA8_UNorm);
    imageTexture->setSize(image.width(), image.height());
    // Photographs are often far larger than the view: mipmaps keep the
    // reduced picture smooth.
    imageTexture->setGenerateMipMaps(true);
    imageTexture->setMinificationFilter(Qt3DRender::QAbstractTexture::LinearMipMapLinear);
    imageTexture->setMagnificationFilter(Qt3DRender::QAbstractTexture::Linear);
    // Filtering at the picture's outer edges must not wrap round to the other side.
    imageTexture->wrapMode()->setX(Qt3DRender::QTextureWrapMode::ClampToEdge);
    imageTexture->wrapMode()->setY(Qt3DRender::QTextureWrapMode::ClampToEdge);
    imageTexture->addTextureImage(new ImageTextureImage(image, imageTexture));
    m_map->setValue(QVariant::fromValue(static_cast<Qt3DRender::QAbstractTexture*>(imageTexture)));
    delete m_imageTexture;
    m_imageTexture = imageTexture;
    emit textureSizeChanged();
}
