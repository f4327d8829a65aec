#pragma once

#include <QImage>
#include <QUrl>
#include <QVector2D>
#include <Qt3DRender/QMaterial>

namespace Qt3DRender {
class QAbstractTexture;
class QParameter;
class QTextureLoader;
} // namespace Qt3DRender

// Draws a clip-space quad with a picture, unchanged: no matrices, no lighting,
// no blending.
class StereoImageMaterial : public Qt3DRender::QMaterial {
    Q_OBJECT
public:
    explicit StereoImageMaterial(const QUrl& source, Qt3DCore::QNode* parent = nullptr);
    ~StereoImageMaterial() override;

    // The picture's size as the texture reports it (its real size once loaded).
    QVector2D textureSize() const;

    // Shows `image`, already decoded (a stereo photo the user opened), in place
    // of the current picture. A null image changes nothing.
    void setImage(const QImage& image);
    // Whether a picture of setImage() is on show in place of the source file.
    bool showsImage() const { return m_imageTexture != nullptr; }

    // The texture that reads the source file given at construction.
    Qt3DRender::QTextureLoader* texture = nullptr;

signals:
    void textureSizeChanged();

private:
    Qt3DRender::QParameter* m_map = nullptr;
    // The texture of the last setImage(); null while the source file is shown.
    Qt3DRender::QAbstractTexture* m_imageTexture = nullptr;
};
