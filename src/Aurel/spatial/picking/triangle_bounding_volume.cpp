#include "Aurel/spatial/picking/triangle_bounding_volume.h"

#include "Aurel/spatial/picking/cached_triangle_visitor.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/spatial/picking/intersect_triangle_visitor.h"
#include "Aurel/spatial/ray_sphere_intersection.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace Aurel {

TriangleBoundingVolume::TriangleBoundingVolume() {
    // The volume's own properties, so these connections end with it.
    meshRenderer.valueChanged.connect([this](MeshRenderer* renderer) { onMeshRendererReplaced(renderer); });
    cacheTriangles.valueChanged.connect([this](bool) { refresh(); });
    cullBackFaces.valueChanged.connect([this](bool) { refresh(); });
    // The triangles are formed by the topology, so the cache depends on it too.
    primitiveTopology.valueChanged.connect([this](TarnGpu::PrimitiveTopology) { refresh(); });
}

TriangleBoundingVolume::~TriangleBoundingVolume() {
    disconnectMeshRenderer();
}

void TriangleBoundingVolume::disconnectMeshRenderer() {
    for (auto& connection : m_sourceConnections)
        connection.disconnect();
    m_sourceConnections.clear();
}

void TriangleBoundingVolume::onMeshRendererReplaced(MeshRenderer* renderer) {
    disconnectMeshRenderer();
    m_source = renderer;
    if (renderer) {
        // Any change of what the renderer draws may move the positions: a new
        // mesh, new vertex data or format, a material with other inputs.
        m_sourceConnections.push_back(renderer->changed.connect([this](MeshRenderer*) { refresh(); }));
        // A component's last signal; the renderer is no longer usable then.
        m_sourceConnections.push_back(renderer->entity.destroyed.connect([this] { onMeshRendererGone(); }));
    }
    refresh();
}

// Runs inside the renderer's destruction, where nothing may throw: bound
// properties keep their bindings here instead of raising the read-only error.
void TriangleBoundingVolume::onMeshRendererGone() {
    m_sourceConnections.clear();
    m_source = nullptr;
    m_insideRendererDestruction = true;
    if (!meshRenderer.isReadOnly() && meshRenderer.get() != nullptr)
        meshRenderer.set(nullptr); // refreshes through the change
    else
        refresh();
    m_insideRendererDestruction = false;
}

void TriangleBoundingVolume::refresh() {
    m_triangles.clear();
    m_bvh = TriangleBvh();
    m_cacheStale = m_source && cacheTriangles.get();
    if (m_insideRendererDestruction && localBoundingSphere.isReadOnly())
        return;
    // A copy of the renderer's answer: its cached sphere stays where it is.
    const BoundingSphere sphere = m_source ? m_source->localBoundingSphere() : BoundingSphere{};
    localBoundingSphere.set(sphere);
}

void TriangleBoundingVolume::rebuildCacheIfStale() {
    if (!m_cacheStale)
        return;
    m_cacheStale = false;
    if (!m_source)
        return;
    if (const auto source = m_source->triangleSource(primitiveTopology.get())) {
        CachedTriangleVisitor visitor(cullBackFaces.get());
        visitor.traverse(*source);
        m_triangles = std::move(visitor.triangles);
    }
    m_bvh = TriangleBvh(m_triangles);
}

const std::vector<CachedTriangle>& TriangleBoundingVolume::cachedTriangles() {
    rebuildCacheIfStale();
    return m_triangles;
}

void TriangleBoundingVolume::appendRayHits(const Ray& ray, std::vector<RayHit>& hits) {
    if (!m_source || !intersectRaySphere(ray, worldBoundingSphere.get()))
        return;

    const glm::mat4& world = worldMatrix.get();
    const Ray local = localRay(ray, world);
    m_localHits.clear();
    if (cacheTriangles.get()) {
        rebuildCacheIfStale();
        m_bvh.rayHits(local, m_localHits);
    } else if (const auto source = m_source->triangleSource(primitiveTopology.get())) {
        IntersectTriangleVisitor visitor(local, cullBackFaces.get());
        visitor.hits.swap(m_localHits);
        visitor.traverse(*source);
        m_localHits.swap(visitor.hits);
    }

    Entity* owner = entity.get();
    for (const TriangleRayHit& hit : m_localHits)
        hits.push_back({owner, this, hit.distance, glm::vec3(world * glm::vec4(hit.localPoint, 1.0f))});
}

} // namespace Aurel
