#pragma once

#include "Aurel/spatial/bounding_sphere.h"
#include "Aurel/core/component.h"
#include "Aurel/spatial/local_bounding_sphere.h"
#include "Aurel/spatial/picking/triangle_visitor.h"
#include "TarnBindings/connection_handle.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnGpu/gpu_core.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

namespace Aurel {

class Material;
class Mesh;

// Draws a mesh with a material. Besides drawing, it tells the spatial side
// where the mesh's vertex positions are (the input of the material's vertex
// shader with the semantic "POSITION", or without semantics the one named
// "vertexPosition") and what sphere encloses them; both
// answers are cached until the mesh, the material or what they report changes.
class MeshRenderer : public Component {
public:
    // One draw: `count` indices (or vertices) from `first`; `vertexOffset` is
    // added to every index of an indexed draw. A scissor of zero width or
    // height means the whole target.
    struct DrawCommand {
        uint32_t count = 0;
        uint32_t instanceCount = 1;
        uint32_t first = 0;
        int32_t vertexOffset = 0;
        uint32_t firstInstance = 0;
        int32_t scissorX = 0;
        int32_t scissorY = 0;
        uint32_t scissorWidth = 0;
        uint32_t scissorHeight = 0;

        friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
    };

    // Where the positions are: their format, the vertex-format binding that
    // holds them (−1: none found), their offset within a vertex, the
    // binding's stride and whether the mesh is drawn through indices.
    struct TriangleParsingInfo {
        TarnGpu::Format format = TarnGpu::Format::R32G32B32_SFLOAT;
        int32_t binding = -1;
        uint32_t offset = 0;
        uint32_t stride = 0;
        bool indexed = false;

        friend bool operator==(const TriangleParsingInfo&, const TriangleParsingInfo&) = default;
    };

    MeshRenderer();
    ~MeshRenderer() override;

    // Both are computed on first use after a change and logged about (as
    // warnings on the "Aurel" logger) only then.
    TriangleParsingInfo triangleParsingInfo() const;
    // From the explicit box when one is set, else from every vertex the draws
    // read; the zero sphere when the positions cannot be found.
    BoundingSphere localBoundingSphere() const;

    // The triangles' raw data over the CPU copies of the mesh's buffers, or
    // nothing when the positions cannot be found. The spans stay valid until
    // the mesh or its buffers change.
    std::optional<TriangleSource> triangleSource(TarnGpu::PrimitiveTopology topology) const;

    // What the draws read: the draw commands, or without any one range over
    // the whole mesh (its index count, or its vertex count).
    std::vector<VertexRange> drawRanges() const;

    // Whether either cached answer must be computed again.
    bool cachesStale() const noexcept { return m_infoStale || m_sphereStale; }

    // Not owned. An object that is destroyed while in use is dropped.
    TarnBindings::Property<Mesh*> mesh{nullptr};
    TarnBindings::Property<Material*> material{nullptr};
    TarnBindings::Property<std::vector<DrawCommand>> drawCommands;
    // An explicit local box around the mesh; when any of its values is
    // non-zero, the bounding sphere comes from it instead of the vertices.
    TarnBindings::Property<glm::vec3> localBoxMin{glm::vec3(0.0f)};
    TarnBindings::Property<glm::vec3> localBoxMax{glm::vec3(0.0f)};

    // The entity, mesh, material, draw commands or box were replaced, or the
    // mesh, its buffers or the material reported a change.
    TarnBindings::Signal<MeshRenderer*> changed;

private:
    void onMeshReplaced(Mesh* newMesh);
    void onMaterialReplaced(Material* newMaterial);
    void connectMeshBuffers();
    void disconnect(std::vector<TarnBindings::ConnectionHandle>& connections);
    void markChanged();
    TriangleParsingInfo computeTriangleParsingInfo() const;
    BoundingSphere computeLocalBoundingSphere(const TriangleParsingInfo& info) const;

    std::vector<TarnBindings::ConnectionHandle> m_meshConnections;
    std::vector<TarnBindings::ConnectionHandle> m_bufferConnections;
    std::vector<TarnBindings::ConnectionHandle> m_materialConnections;

    mutable bool m_infoStale = true;
    mutable bool m_sphereStale = true;
    mutable TriangleParsingInfo m_triangleParsingInfo;
    mutable BoundingSphere m_localBoundingSphere;
};

} // namespace Aurel
