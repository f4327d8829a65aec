/*
 * Gives Qt 3D and property bindings one object for an eye's picture quad, while the geometry
 * behind it holds the view and picture sizes.
 */
#pragma once

#include <QVector2D>
#include <Qt3DRender/QGeometryRenderer>

class StereoImageGeometry;

// A full-view quad that shows one half of a side-by-side stereo picture,
// scaled to cover the view without distortion.
class StereoImageMesh : public Qt3DRender::QGeometryRenderer {
    Q_OBJECT
    Q_PROPERTY(QVector2D viewportSize READ viewportSize WRITE setViewportSize NOTIFY viewportSizeChanged)
    Q_PROPERTY(QVector2D imageSize READ imageSize WRITE setImageSize NOTIFY imageSizeChanged)
public:
    // Handed to the geometry at construction; there is no setter, so a mesh keeps its side for
    // life.
    enum class Side { Left = 0, Right = 1 };
    Q_ENUM(Side)

    explicit StereoImageMesh(Side side, Qt3DCore::QNode* parent = nullptr);
    ~StereoImageMesh() override;

    QVector2D viewportSize() const;
    QVector2D imageSize() const;
    void setViewportSize(const QVector2D& size);
    void setImageSize(const QVector2D& size);

    StereoImageGeometry* stereoImageGeometry() const { return m_geometry; }

signals:
    void viewportSizeChanged(QVector2D viewportSize);
    void imageSizeChanged(QVector2D imageSize);

private:
    // Set once in the constructor; the size accessors dereference it unchecked.
    StereoImageGeometry* m_geometry;
};
