/*
 * Builds a texture node from the given sampling settings and attaches one image source to it.
 * Settings left at their "default" value make no call, so Qt 3D's own value stays in force.
 */
#include "material_texture.h"

#include <QUrl>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QTextureImage>

namespace all {

Qt3DRender::QTexture2D* createMaterialTexture(QStringView resourcePath, const TextureSettings& settings,
                                              Qt3DCore::QNode* parent) {
    auto* texture = new Qt3DRender::QTexture2D(parent);
    texture->setFormat(Qt3DRender::QAbstractTexture::RGBA8_UNorm);
    texture->setGenerateMipMaps(settings.generateMipMaps);
    texture->setMinificationFilter(settings.minification);
    texture->setMagnificationFilter(settings.magnification);
    if (settings.repeat) {
        Qt3DRender::QTextureWrapMode* wrap = texture->wrapMode();
        wrap->setX(Qt3DRender::QTextureWrapMode::Repeat);
        wrap->setY(Qt3DRender::QTextureWrapMode::Repeat);
        wrap->setZ(Qt3DRender::QTextureWrapMode::Repeat);
    }
    if (settings.maxAnisotropy > 0.0f)
        texture->setMaximumAnisotropy(settings.maxAnisotropy);

    // Being a child only settles who deletes the image; addTextureImage() below is what makes it
    // part of the texture.
    auto* image = new Qt3DRender::QTextureImage(texture);
    image->setSource(QUrl::fromLocalFile(resourcePath.toString()));
    texture->addTextureImage(image);
    return texture;
}

} // namespace all
