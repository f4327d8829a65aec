#pragma once

#include "model_import/imported_scene.h"

#include <QHash>
#include <QString>

namespace Qt3DCore {
class QEntity;
}
namespace Qt3DRender {
class QAbstractTexture;
class QMaterial;
} // namespace Qt3DRender

// Builds the entities of an imported scene under `parent`: one entity per node
// with its transform and name, and under it one entity per primitive with its
// geometry (positions, normals, tangents, two coordinate sets, colours,
// indices) and material. A node whose name ends in "_<showroom material>"
// draws with that showroom material, as models read by Qt 3D's own readers
// do; every other primitive gets a MetalRoughMaterial lit by `environment`.
void buildImportedModel(const all::ImportedScene& scene,
                        const QHash<QString, Qt3DRender::QMaterial*>& showroom,
                        Qt3DRender::QAbstractTexture* environment, Qt3DCore::QEntity* parent);
