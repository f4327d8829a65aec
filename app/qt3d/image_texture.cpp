/*
 * Wraps a decoded picture as a mipmapped Qt 3D texture. createImageTexture configures the texture
 * and gives it a texture image, which produces a generator when Qt 3D asks for one; the generator
 * in turn delivers the image data. QImage is implicitly shared, so handing it from one holder to
 * the next copies no pixels and keeps the cache key the comparison relies on.
 */
#include "image_texture.h"

#include <Qt3DRender/QAbstractTextureImage>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QTextureImageDataGenerator>

namespace {

// Hands a decoded picture to Qt 3D. Generators compare by the image's cache
// key, which names its pixels without comparing them.
class ImageDataGenerator : public Qt3DRender::QTextureImageDataGenerator {
public:
    explicit ImageDataGenerator(QImage image)
        : m_image(std::move(image)) {}

    Qt3DRender::QTextureImageDataPtr operator()() override {
        auto data = Qt3DRender::QTextureImageDataPtr::create();
        data->setImage(m_image);
        return data;
    }
    // The cast yields null for a generator of another type, which then counts as different.
    // Generators made from copies of one QImage are equal; two pictures decoded separately are
    // not, even if their pixels match.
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
    // The generator holds its own handle on the picture, so it does not depend on this node
    // staying alive.
    Qt3DRender::QTextureImageDataGeneratorPtr dataGenerator() const override {
        return Qt3DRender::QTextureImageDataGeneratorPtr(new ImageDataGenerator(m_image));
    }

private:
    QImage m_image;
};

} // namespace

// The texture belongs to `parent`. Filters and wrap modes set here are starting values that a
// caller may replace, as buildImportedModel does.
Qt3DRender::QTexture2D* createImageTexture(const QImage& image, bool repeat, Qt3DCore::QNode* parent) {
    auto* texture = new Qt3DRender::QTexture2D(parent);
    texture->setFormat(Qt3DRender::QAbstractTexture::RGBA8_UNorm);
    texture->setSize(image.width(), image.height());
    texture->setGenerateMipMaps(true);
    texture->setMinificationFilter(Qt3DRender::QAbstractTexture::LinearMipMapLinear);
    texture->setMagnificationFilter(Qt3DRender::QAbstractTexture::Linear);
    const auto wrap =
        repeat ? Qt3DRender::QTextureWrapMode::Repeat : Qt3DRender::QTextureWrapMode::ClampToEdge;
    texture->wrapMode()->setX(wrap);
    texture->wrapMode()->setY(wrap);
    texture->addTextureImage(new ImageTextureImage(image, texture));
    return texture;
}
