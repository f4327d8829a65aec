/*
 * Keeps a four-vertex strip whose positions are fixed and whose texture coordinates follow the
 * viewport and image sizes. A real change of either size recomputes all sixteen floats and
 * replaces the buffer data. Only then does the change signal go out, so a listener already finds
 * the new vertices.
 */
#include "stereo_image_geometry.h"

#include "clip_space_quad_bounds.h"
#include "common/stereo_photo_crop.h"

#include <QByteArray>
#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>

namespace {

constexpr int kVertexCount = 4;
constexpr int kStride = 4 * sizeof(float);

// Exact comparison on purpose: the buffer is rebuilt on any real change.
bool sameSize(QVector2D a, QVector2D b) {
    return a.x() == b.x() && a.y() == b.y();
}

} // namespace

StereoImageGeometry::StereoImageGeometry(StereoImageMesh::Side side, Qt3DCore::QNode* parent)
    : Qt3DCore::QGeometry(parent)
    , m_side(side)
    , m_positionAttribute(new Qt3DCore::QAttribute(this))
    , m_texCoordAttribute(new Qt3DCore::QAttribute(this))
    , m_vertexBuffer(new Qt3DCore::QBuffer(this)) {
    // Both attributes read the same interleaved buffer: with 4-byte floats a vertex takes 16
    // bytes, the position at byte 0 and the texture coordinate at byte 8.
    for (auto [attribute, name, offset] :
         {std::tuple{m_positionAttribute, Qt3DCore::QAttribute::defaultPositionAttributeName(), 0},
          std::tuple{m_texCoordAttribute, Qt3DCore::QAttribute::defaultTextureCoordinateAttributeName(),
                     int(2 * sizeof(float))}}) {
        attribute->setName(name);
        attribute->setVertexBaseType(Qt3DCore::QAttribute::Float);
        attribute->setVertexSize(2);
        attribute->setAttributeType(Qt3DCore::QAttribute::VertexAttribute);
        attribute->setByteStride(kStride);
        attribute->setByteOffset(offset);
        attribute->setCount(kVertexCount);
        attribute->setBuffer(m_vertexBuffer);
    }
    // Fills the buffer from the default sizes of 1 by 1, so it holds valid vertices before a
    // setter is called.
    rebuild();
    addAttribute(m_positionAttribute);
    addAttribute(m_texCoordAttribute);
    addClipSpaceQuadBounds(this);
}

StereoImageGeometry::~StereoImageGeometry() = default;

void StereoImageGeometry::setViewportSize(const QVector2D& size) {
    if (sameSize(size, m_viewportSize))
        return;
    m_viewportSize = size;
    rebuild();
    emit viewportSizeChanged(m_viewportSize);
}

void StereoImageGeometry::setImageSize(const QVector2D& size) {
    if (sameSize(size, m_imageSize))
        return;
    m_imageSize = size;
    rebuild();
    emit imageSizeChanged(m_imageSize);
}

StereoImageGeometry::Vertices StereoImageGeometry::vertices(StereoImageMesh::Side side,
                                                            QVector2D viewportSize, QVector2D imageSize) {
    const PhotoCrop c = sideBySidePhotoCrop(side == StereoImageMesh::Side::Right, viewportSize, imageSize);
    // Top left, bottom left, top right, bottom right: as a strip, vertices 0, 1, 2 and 1, 2, 3
    // form the two triangles. The top edge takes vMin and the bottom edge vMax.
    return {-1.0f, 1.0f,  c.uMin, c.vMin, //
            -1.0f, -1.0f, c.uMin, c.vMax, //
            1.0f,  1.0f,  c.uMax, c.vMin, //
            1.0f,  -1.0f, c.uMax, c.vMax};
}

void StereoImageGeometry::rebuild() {
    const Vertices data = vertices(m_side, m_viewportSize, m_imageSize);
    // QByteArray copies the 64 bytes, so the local array may end with this method.
    m_vertexBuffer->setData(
        QByteArray(reinterpret_cast<const char*>(data.data()), int(data.size() * sizeof(float))));
}
