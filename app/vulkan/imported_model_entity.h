#pragma once

#include "TarnGpu/graphics_pipeline_options.h"
#include "prepared_model.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Aurel {
class Entity;
class LayerManager;
class MeshRenderer;
class SpirVShaderProgram;
} // namespace Aurel

namespace all {

struct EnvironmentMaps;

// The programs an imported model is drawn with.
struct ImportedModelPrograms {
    // "metal-rough": the model's surfaces.
    Aurel::SpirVShaderProgram* surfaces = nullptr;
    // "sky": the environment behind them, over the whole view.
    Aurel::SpirVShaderProgram* sky = nullptr;
};

struct ImportedModelEntity {
    // Owns everything below: one child entity per node and primitive, placed
    // by the node's world transform and pickable, their meshes, materials and
    // textures, and the sky.
    std::unique_ptr<Aurel::Entity> entity;
    // The primitives' mesh renderers, in node order.
    std::vector<Aurel::MeshRenderer*> parts;
};

// The engine's objects for `model`, which is left empty: one vertex buffer
// for every primitive, an index buffer, a mesh and an entity per primitive,
// one material per material the primitives use. Opaque and masked surfaces
// go to the layer "Opaque", blended ones to "Alpha" (drawn after them, back
// to front), the sky to "Sky".
ImportedModelEntity buildImportedModelEntity(PreparedModel&& model, const Aurel::LayerManager& layers,
                                             const ImportedModelPrograms& programs,
                                             const EnvironmentMaps& environment);

// The vertex format of ImportedVertex: binding 0, stride 72, locations 0 to 5.
TarnGpu::VertexOptions importedVertexFormat();

} // namespace all
