/*
 * Fills the render side's trackers from the scene. The entity tracker finds mesh renderers and
 * lights on entities, and resources among the objects an entity owns. trackReferencedResources()
 * then follows the pointers held by the added and changed items, which also reaches resources that
 * no entity owns. An item can arrive by several of these routes, so the code leans on track()
 * ignoring what it already holds.
 */
#include "Aurel/render/render_trackers.h"

#include "Aurel/render/render_aspect.h"

namespace Aurel::Render {

// Members are built in the order of their declaration, so the trackers that the entity tracker
// hands items to exist before it does.
RenderTrackers::RenderTrackers(RenderAspect* aspect)
    : meshRenderers(aspect, kMeshRendererBit)
    , lights(aspect, kLightBit)
    , meshes(aspect, kMeshBit)
    , materials(aspect, kMaterialBit)
    , shaderPrograms(aspect, kShaderProgramBit)
    , textures(aspect, kTextureBit)
    , buffers(aspect, kBufferBit)
    , entities(aspect, *this) {}

void RenderTrackers::trackReferencedResources() {
    // Mesh renderers lead to meshes and materials, materials to programs,
    // textures and buffers, meshes to buffers; each list is read after the
    // lists that may add to it.
    for (MeshRenderer* renderer : meshRenderers.added()) {
        meshes.track(renderer->mesh.get());
        materials.track(renderer->material.get());
    }
    // A changed renderer may name another mesh or material by now. What it named before is not
    // untracked here.
    for (MeshRenderer* renderer : meshRenderers.changed()) {
        meshes.track(renderer->mesh.get());
        materials.track(renderer->material.get());
    }
    for (size_t i = 0; i < materials.added().size(); ++i)
        trackMaterialResources(materials.added()[i]);
    for (Material* material : materials.changed())
        trackMaterialResources(material);
    for (size_t i = 0; i < meshes.added().size(); ++i)
        trackMeshResources(meshes.added()[i]);
    for (Mesh* mesh : meshes.changed())
        trackMeshResources(mesh);
}

// Runs again for the whole material on each change: with one program, two textures and one uniform
// buffer, a single new texture still means four track() calls.
void RenderTrackers::trackMaterialResources(Material* material) {
    shaderPrograms.track(material->shaderProgram.get());
    for (const Material::BindingAndTexture& entry : material->textures.get())
        textures.track(entry.texture);
    for (const Material::BindingAndUBO& entry : material->uniformBuffers.get())
        buffers.track(entry.buffer);
}

void RenderTrackers::trackMeshResources(Mesh* mesh) {
    for (Buffer* buffer : mesh->vertexBuffers.get())
        buffers.track(buffer);
    buffers.track(mesh->indexBuffer.get());
}

// The entity tracker goes first, as it is the one that feeds the others.
void RenderTrackers::clear() {
    entities.clear();
    meshRenderers.clear();
    lights.clear();
    meshes.clear();
    materials.clear();
    shaderPrograms.clear();
    textures.clear();
    buffers.clear();
}

// Names the same trackers as clear(); a tracker added to the class has to be added to both.
void RenderTrackers::clearChanges() {
    entities.clearChanges();
    meshRenderers.clearChanges();
    lights.clearChanges();
    meshes.clearChanges();
    materials.clearChanges();
    shaderPrograms.clearChanges();
    textures.clearChanges();
    buffers.clearChanges();
}

RenderTrackers::EntityTracker::EntityTracker(RenderAspect* aspect, RenderTrackers& trackers)
    : EntityTrackerBase<RenderAspect>(aspect, kEntityBit)
    , m_trackers(trackers) {}

void RenderTrackers::EntityTracker::registerComponents(Entity* entity) {
    // A component added later makes the entity report a change; scanning
    // again picks it up, and the trackers ignore what they already have.
    recordConnection(entity, entity->entityChanged.connect([this](Entity* changed) { scan(changed); }));
    // Covers objects the entity comes to own later; the loop below covers those it owns already.
    recordConnection(
        entity, entity->childAdded.connect([this](TarnFoundation::Object*, TarnFoundation::Object* child) {
            trackOwnedResource(child);
        }));
    scan(entity);
    for (const auto& child : entity->children())
        trackOwnedResource(child.get());
}

void RenderTrackers::EntityTracker::scan(Entity* entity) {
    registerComponentsToTrack<MeshRenderer>(entity, m_trackers.meshRenderers);
    registerComponentsToTrack<Light>(entity, m_trackers.lights);
}

// Tries five resource types in turn. An object of another type matches none and is passed over.
void RenderTrackers::EntityTracker::trackOwnedResource(TarnFoundation::Object* object) {
    if (auto* program = dynamic_cast<ShaderProgram*>(object))
        m_trackers.shaderPrograms.track(program);
    else if (auto* material = dynamic_cast<Material*>(object))
        m_trackers.materials.track(material);
    else if (auto* mesh = dynamic_cast<Mesh*>(object))
        m_trackers.meshes.track(mesh);
    else if (auto* texture = dynamic_cast<Texture*>(object))
        m_trackers.textures.track(texture);
    else if (auto* buffer = dynamic_cast<Buffer*>(object))
        m_trackers.buffers.track(buffer);
}

// A subtree leaving the scene takes its mesh renderers and lights along.
void RenderTrackers::EntityTracker::unregisterComponents(Entity* entity) {
    // Resources the entity owns are not taken out here; their trackers listen to each resource's
    // own destroyed signal.
    unregisterComponentsFromTracking<MeshRenderer>(entity, m_trackers.meshRenderers);
    unregisterComponentsFromTracking<Light>(entity, m_trackers.lights);
}

} // namespace Aurel::Render
