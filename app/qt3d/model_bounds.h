#pragma once

#include <QByteArrayView>
#include <QVector3D>
#include <optional>

class QMatrix4x4;

namespace Qt3DCore {
class QEntity;
}

struct ModelBox {
    QVector3D minimum;
    QVector3D maximum;
};

// The axis-aligned box around every vertex position of the meshes below
// `entity`, in the coordinates `entity` is placed in (its own transform and
// those of the entities below it are applied). Reads the vertex data that the scene loaders keep on
// the front end; attributes that claim more data than their buffer holds
// count only the vertices that are there. Nothing when there is no vertex.
std::optional<ModelBox> modelBounds(Qt3DCore::QEntity* entity);

// Grows `box` by `count` points of three floats, the first at `offset` bytes
// into `data` and each next one `stride` bytes on, mapped by `toModel`. Stops
// at the first point that would reach past the data; skips points that are
// not finite. What modelBounds() runs on each mesh.
void extendByPositions(std::optional<ModelBox>& box, QByteArrayView data, qsizetype offset, qsizetype stride,
                       qsizetype count, const QMatrix4x4& toModel);
