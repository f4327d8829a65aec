#pragma once

#include "stereo_image_mesh.h"

#include <QVector2D>
#include <Qt3DCore/QGeometry>
#include <array>

namespace Qt3DCore {
class QAttribute;
class QBuffer;
} // namespace Qt3DCore

// Four clip-space vertices (x, y, u, v), a triangle strip covering the whole
// view, whose texture coordinates select one half of a side-by-side picture
// and crop it to the view's aspect ratio.
class StereoImageGeometry : public Qt3DCore::QGeometry {
    Q_OBJECT
    Q_PROPERTY(QVector2D viewportSize READ viewportSize WRITE setViewportSize NOTIFY viewportSizeChanged)
    Q_PROPERTY(QVector2D imageSize READ imageSize WRITE setImageSize NOTIFY imageSizeChanged)
public:
    using Vertices = std::array<float, 16>;

    explicit StereoImageGeometry(StereoImageMesh::Side side, Qt3DCore::QNode* parent = nullptr);
    ~StereoImageGeometry() override;

    QVector2D viewportSize() const { return m_viewportSize; }
    QVector2D imageSize() const { return m_imageSize; }
    void setViewportSize(const QVector2D& size);
    void setImageSize(const QVector2D& size);

    // The vertex data for one side at the given sizes.
    static Vertices vertices(StereoImageMesh::Side side, QVector2D viewportSize, QVector2D imageSize);

    Qt3DCore::QAttribute* positionAttribute() const { return m_positionAttribute; }
    Qt3DCore::QAttribute* texCoordAttribute() const { return m_texCoordAttribute; }
    Qt3DCore::QBuffer* vertexBuffer() const { return m_vertexBuffer; }

signals:
    void viewportSizeChanged(QVector2D viewportSize);
    void imageSizeChanged(QVector2D imageSize);

private:
    void rebuild();

    StereoImageMesh::Side m_side;
    QVector2D m_viewportSize{1.0f, 1.0f};
    QVector2D m_imageSize{1.0f, 1.0f};
    Qt3DCore::QAttribute* m_positionAttribute;
    Qt3DCore::QAttribute* m_texCoordAttribute;
    Qt3DCore::QBuffer* m_vertexBuffer;
};
