/*
 * Wraps a StereoImageGeometry as a drawable mesh. Sizes are stored in the geometry; setters pass
 * straight through, and change signals come back from it.
 */
#include "stereo_image_mesh.h"

#include "stereo_image_geometry.h"

StereoImageMesh::StereoImageMesh(Side side, Qt3DCore::QNode* parent)
    : Qt3DRender::QGeometryRenderer(parent)
    , m_geometry(new StereoImageGeometry(side)) {
    // The geometry was created without a parent; setGeometry() makes this mesh its parent, so both
    // are destroyed together and m_geometry needs no delete.
    setGeometry(m_geometry);
    connect(m_geometry, &StereoImageGeometry::viewportSizeChanged, this,
            &StereoImageMesh::viewportSizeChanged);
    connect(m_geometry, &StereoImageGeometry::imageSizeChanged, this, &StereoImageMesh::imageSizeChanged);
    setPrimitiveType(Qt3DRender::QGeometryRenderer::TriangleStrip);
}

StereoImageMesh::~StereoImageMesh() = default;

QVector2D StereoImageMesh::viewportSize() const {
    return m_geometry->viewportSize();
}
QVector2D StereoImageMesh::imageSize() const {
    return m_geometry->imageSize();
}
void StereoImageMesh::setViewportSize(const QVector2D& size) {
    m_geometry->setViewportSize(size);
}
void StereoImageMesh::setImageSize(const QVector2D& size) {
    m_geometry->setImageSize(size);
}
