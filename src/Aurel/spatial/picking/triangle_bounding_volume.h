#pragma once

#include "Aurel/spatial/bounding_volume.h"
#include "Aurel/spatial/picking/cached_triangle.h"
#include "Aurel/spatial/picking/triangle_bvh.h"
#include "Aurel/spatial/picking/triangle_ray_hits.h"
#include "TarnBindings/connection_handle.h"
#include "TarnBindings/property.h"
#include "TarnGpu/gpu_core.h"

#include <vector>

namespace Aurel {

class MeshRenderer;

// A volume tested against the triangles of a mesh renderer's mesh, for
// picking on the surface itself. Its world sphere culls rays first; a ray
// that crosses it is brought into the mesh's local space and tested as a
// segment against every triangle. Hit distances are fractions of the ray's
// length.
//
// With `cacheTriangles` the triangles are copied once (both windings unless
// `cullBackFaces`) and a hierarchy over them answers the rays; without, every
// ray walks the mesh's vertex data. The cache and its hierarchy are rebuilt
// at the first cast after the mesh renderer, its mesh or vertex data, or
// one of the settings below changed; the local sphere is taken at once.
class TriangleBoundingVolume : public BoundingVolume {
public:
    TriangleBoundingVolume();
    ~TriangleBoundingVolume() override;

    void appendRayHits(const Ray& ray, std::vector<RayHit>& hits) override;

    // The cached triangles in test order (empty without `cacheTriangles`).
    const std::vector<CachedTriangle>& cachedTriangles();

    TarnBindings::Property<TarnGpu::PrimitiveTopology> primitiveTopology{
        TarnGpu::PrimitiveTopology::TriangleList};
    TarnBindings::Property<bool> cacheTriangles{false};
    // Whether a triangle counts only from its counter-clockwise side.
    TarnBindings::Property<bool> cullBackFaces{true};
    // Not owned; set to null when the mesh renderer is destroyed.
    TarnBindings::Property<MeshRenderer*> meshRenderer{nullptr};

private:
    void onMeshRendererReplaced(MeshRenderer* renderer);
    void onMeshRendererGone();
    void disconnectMeshRenderer();
    void refresh();
    void rebuildCacheIfStale();

    // The mesh renderer while it lives; differs from `meshRenderer` only when
    // that property is bound and could not be cleared at its destruction.
    MeshRenderer* m_source = nullptr;
    std::vector<TarnBindings::ConnectionHandle> m_sourceConnections;
    bool m_insideRendererDestruction = false;

    bool m_cacheStale = false;
    std::vector<CachedTriangle> m_triangles;
    TriangleBvh m_bvh;
    // Kept between casts so that a ray allocates nothing once warm.
    std::vector<TriangleRayHit> m_localHits;
};

} // namespace Aurel
