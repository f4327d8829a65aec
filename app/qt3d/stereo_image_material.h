#pragma once

#include <QUrl>
#include <QVector2D>
#include <Qt3DRender/QMaterial>

namespace Qt3DRender {
class QTextureLoader;
}

// Draws a clip-space quad with a picture, unchanged: no matrices, no lighting,
// no blending.
class StereoImageMaterial : public Qt3DRender::QMaterial {
    Q_OBJECT
public:
    explicit StereoImageMaterial(const QUrl& source, Qt3DCore::QNode* parent = nullptr);
    ~StereoImageMaterial() override;

    // The picture's size as the texture reports it (its real size once loaded).
    QVector2D textureSize() const;

    Qt3DRender::QTextureLoader* texture = nullptr;

signals:
    void textureSizeChanged();
};
