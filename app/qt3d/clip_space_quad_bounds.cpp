#include "clip_space_quad_bounds.h"

#include <QByteArray>
#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QGeometry>
#include <array>

void addClipSpaceQuadBounds(Qt3DCore::QGeometry* geometry) {
    // The corners in triangle-strip order, as both quads draw them.
    constexpr std::array<float, 12> corners{-1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
    auto* buffer = new Qt3DCore::QBuffer(geometry);
    buffer->setData(QByteArray(reinterpret_cast<const char*>(corners.data()), int(sizeof(corners))));

    // A child of the geometry, so that Qt 3D knows it, but not added to its
    // attributes: no shader input comes from it.
    auto* bounds = new Qt3DCore::QAttribute(geometry);
    bounds->setName(QStringLiteral("boundingVolumePosition"));
    bounds->setVertexBaseType(Qt3DCore::QAttribute::Float);
    bounds->setVertexSize(3);
    bounds->setAttributeType(Qt3DCore::QAttribute::VertexAttribute);
    bounds->setByteStride(3 * sizeof(float));
    bounds->setCount(4);
    bounds->setBuffer(buffer);
    geometry->setBoundingVolumePositionAttribute(bounds);
}
