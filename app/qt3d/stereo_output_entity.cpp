/*
 * Builds a four-vertex quad in clip space, positions only, and attaches it as a mesh component.
 * The constructor leaves the material unset.
 */
#include "stereo_output_entity.h"

#include "clip_space_quad_bounds.h"
#include "stereo_output_material.h"

#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QGeometry>
#include <Qt3DRender/QGeometryRenderer>
#include <array>

StereoOutputEntity::StereoOutputEntity(Qt3DCore::QNode* parent)
    : Qt3DCore::QEntity(parent) {
    auto* mesh = new Qt3DRender::QGeometryRenderer(this);
    auto* geometry = new Qt3DCore::QGeometry(mesh);
    auto* buffer = new Qt3DCore::QBuffer(geometry);
    // Top left, bottom left, top right, bottom right: the strip order that makes two triangles
    // covering the square.
    constexpr std::array<float, 8> corners{-1, 1, -1, -1, 1, 1, 1, -1};
    // QByteArray copies the bytes, so the local array may go out of scope.
    buffer->setData(QByteArray(reinterpret_cast<const char*>(corners.data()), int(sizeof(corners))));

    auto* position = new Qt3DCore::QAttribute(geometry);
    position->setName(Qt3DCore::QAttribute::defaultPositionAttributeName());
    position->setVertexBaseType(Qt3DCore::QAttribute::Float);
    position->setVertexSize(2);
    position->setAttributeType(Qt3DCore::QAttribute::VertexAttribute);
    // Two floats are 8 bytes, and 4 vertices use up the 32 bytes of corners.
    position->setByteStride(2 * sizeof(float));
    position->setCount(4);
    position->setBuffer(buffer);
    geometry->addAttribute(position);

    mesh->setGeometry(geometry);
    mesh->setPrimitiveType(Qt3DRender::QGeometryRenderer::TriangleStrip);
    addClipSpaceQuadBounds(geometry);
    addComponent(mesh);
}

StereoOutputEntity::~StereoOutputEntity() = default;
