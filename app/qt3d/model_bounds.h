#pragma once

#include <QVector3D>
#include <optional>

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
