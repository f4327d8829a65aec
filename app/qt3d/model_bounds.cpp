/*
 * Walks an entity tree depth first and grows one optional box by the vertex positions found in it.
 * Each entity's transform is multiplied onto its parent's, and the product maps that entity's
 * points into the coordinates of the starting entity's parent. The box is passed by reference
 * through the whole walk and stays empty until the first usable point.
 */
#include "model_bounds.h"

#include <QMatrix4x4>
#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QGeometry>
#include <Qt3DCore/QGeometryView>
#include <Qt3DCore/QTransform>
#include <Qt3DRender/QGeometryRenderer>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Only float positions of at least three components with a buffer behind them qualify, because the
// reader copies three floats per point.
Qt3DCore::QAttribute* positionAttribute(Qt3DCore::QGeometry* geometry) {
    for (Qt3DCore::QAttribute* attribute : geometry->attributes()) {
        if (attribute->name() == Qt3DCore::QAttribute::defaultPositionAttributeName() &&
            attribute->attributeType() == Qt3DCore::QAttribute::VertexAttribute &&
            attribute->vertexBaseType() == Qt3DCore::QAttribute::Float && attribute->vertexSize() >= 3 &&
            attribute->buffer())
            return attribute;
    }
    return nullptr;
}

void addPositions(Qt3DCore::QAttribute* attribute, const QMatrix4x4& toModel, std::optional<ModelBox>& box) {
    const QByteArray data = attribute->buffer()->data();
    // A byte stride of 0 means tightly packed: three floats per vertex give a step of 12 bytes.
    const qsizetype stride = attribute->byteStride() ? qsizetype(attribute->byteStride())
                                                     : qsizetype(attribute->vertexSize() * sizeof(float));
    extendByPositions(box, data, qsizetype(attribute->byteOffset()), stride, qsizetype(attribute->count()),
                      toModel);
}

void addEntity(Qt3DCore::QEntity* entity, QMatrix4x4 toModel, std::optional<ModelBox>& box) {
    // Returning here leaves out everything below a disabled entity too.
    if (!entity->isEnabled())
        return;
    // The matrix is a copy of the parent's, so multiplying here reaches the entities below but not
    // the siblings.
    for (Qt3DCore::QTransform* transform : entity->componentsOfType<Qt3DCore::QTransform>())
        toModel *= transform->matrix();
    for (Qt3DRender::QGeometryRenderer* renderer :
         entity->componentsOfType<Qt3DRender::QGeometryRenderer>()) {
        // Qt 3D's glTF reader hands its geometry over through a geometry view.
        Qt3DCore::QGeometry* geometry = renderer->geometry();
        if (!geometry && renderer->view())
            geometry = renderer->view()->geometry();
        if (geometry)
            if (Qt3DCore::QAttribute* attribute = positionAttribute(geometry))
                addPositions(attribute, toModel, box);
    }
    for (Qt3DCore::QNode* child : entity->childNodes())
        if (auto* childEntity = qobject_cast<Qt3DCore::QEntity*>(child))
            addEntity(childEntity, toModel, box);
}

} // namespace

void extendByPositions(std::optional<ModelBox>& box, QByteArrayView data, qsizetype offset, qsizetype stride,
                       qsizetype count, const QMatrix4x4& toModel) {
    constexpr qsizetype kPointSize = qsizetype(3 * sizeof(float));
    if (offset < 0 || stride < 0 || count <= 0)
        return;
    // A stride of 0 names the same point again and again: one look is enough,
    // also when that point is skipped (else a huge count spins on it).
    if (stride == 0)
        count = 1;
    // With 40 bytes, offset 4 and stride 12, the points at 4, 16 and 28 are read; the next would
    // start at 40, past the last possible start of 28, and ends the loop.
    for (qsizetype i = 0; i < count; ++i) {
        // Compared without forming offset + i * stride, which can overflow.
        if (i > 0 && stride > (data.size() - offset) / i)
            break;
        const qsizetype at = offset + i * stride;
        // The pass with i = 0 checks the offset here, so the subtraction above is never negative
        // in later passes. Data shorter than one point makes the right side negative and stops at
        // once.
        if (offset > data.size() || at > data.size() - kPointSize)
            break;
        float xyz[3];
        // Copied as bytes, since offset and stride need not leave the floats aligned.
        std::memcpy(xyz, data.data() + at, sizeof(xyz));
        if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
            continue;
        const QVector3D point = toModel.map(QVector3D(xyz[0], xyz[1], xyz[2]));
        // The first point becomes both corners, so no made-up starting extent can end up in the
        // result.
        if (!box) {
            box = ModelBox{point, point};
            continue;
        }
        box->minimum = QVector3D(std::min(box->minimum.x(), point.x()), std::min(box->minimum.y(), point.y()),
                                 std::min(box->minimum.z(), point.z()));
        box->maximum = QVector3D(std::max(box->maximum.x(), point.x()), std::max(box->maximum.y(), point.y()),
                                 std::max(box->maximum.z(), point.z()));
    }
}

std::optional<ModelBox> modelBounds(Qt3DCore::QEntity* entity) {
    std::optional<ModelBox> box;
    if (entity)
        addEntity(entity, QMatrix4x4(), box);
    return box;
}
