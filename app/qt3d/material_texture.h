#pragma once

#include <QStringView>
#include <Qt3DRender/QAbstractTexture>

namespace Qt3DRender {
class QTexture2D;
}

namespace all {

// Sampling settings of one showroom texture.
struct TextureSettings {
    bool generateMipMaps;
    Qt3DRender::QAbstractTexture::Filter minification;
    Qt3DRender::QAbstractTexture::Filter magnification;
    bool repeat;         // repeat on all axes; otherwise Qt 3D's default
    float maxAnisotropy; // 0: Qt 3D's default
};

// A 2D RGBA8 texture with one image loaded from the local-file URL of
// `resourcePath` (":/..." names an entry of the resource bundle). The image is
// a child of the texture, the texture a child of `parent`.
Qt3DRender::QTexture2D* createMaterialTexture(QStringView resourcePath, const TextureSettings& settings,
                                              Qt3DCore::QNode* parent);

} // namespace all
