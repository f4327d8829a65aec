#pragma once

#include "Aurel/core/entity_tracker_base.h"
#include "Aurel/scene/buffer.h"
#include "Aurel/scene/light.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/shader_program.h"
#include "Aurel/scene/texture.h"
#include "Aurel/core/scene_graph_tracker.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Aurel {

class RenderAspect;

// The scene resources are no components: each reports its changes and its end
// through signals of its own.
template <typename Item, auto Changed, auto Destroyed>
struct ObjectTrackerTraits {
    template <typename OnChanged, typename OnDestroyed>
    static void connect(Item& item, OnChanged&& onChanged, OnDestroyed&& onDestroyed,
                        std::vector<TarnBindings::ConnectionHandle>& handles) {
        handles.push_back((item.*Changed).connect(std::forward<OnChanged>(onChanged)));
        handles.push_back((item.*Destroyed).connect(std::forward<OnDestroyed>(onDestroyed)));
    }
};

template <>
struct SceneGraphTrackerTraits<Mesh> : ObjectTrackerTraits<Mesh, &Mesh::changed, &Mesh::destroyed> {};
template <>
struct SceneGraphTrackerTraits<Buffer> : ObjectTrackerTraits<Buffer, &Buffer::changed, &Buffer::destroyed> {};
template <>
struct SceneGraphTrackerTraits<Texture>
    : ObjectTrackerTraits<Texture, &Texture::changed, &Texture::destroyed> {};
template <>
struct SceneGraphTrackerTraits<ShaderProgram>
    : ObjectTrackerTraits<ShaderProgram, &ShaderProgram::shaderInfoChanged, &ShaderProgram::destroyed> {};

// A material changes when its program or generator is replaced and when a
// texture or uniform buffer entry is set.
template <>
struct SceneGraphTrackerTraits<Material> {
    template <typename OnChanged, typename OnDestroyed>
    static void connect(Material& material, OnChanged&& onChanged, OnDestroyed&& onDestroyed,
                        std::vector<TarnBindings::ConnectionHandle>& handles) {
        handles.push_back(material.materialChanged.connect(onChanged));
        handles.push_back(material.bindingsChanged.connect(std::forward<OnChanged>(onChanged)));
        handles.push_back(material.destroyed.connect(std::forward<OnDestroyed>(onDestroyed)));
    }
};

// Components end with their `entity` property.
template <typename ComponentT, auto Changed>
struct ComponentTrackerTraits {
    template <typename OnChanged, typename OnDestroyed>
    static void connect(ComponentT& component, OnChanged&& onChanged, OnDestroyed&& onDestroyed,
                        std::vector<TarnBindings::ConnectionHandle>& handles) {
        handles.push_back((component.*Changed).connect(std::forward<OnChanged>(onChanged)));
        handles.push_back(component.entity.destroyed.connect(std::forward<OnDestroyed>(onDestroyed)));
    }
};

template <>
struct SceneGraphTrackerTraits<MeshRenderer> : ComponentTrackerTraits<MeshRenderer, &MeshRenderer::changed> {
};
template <>
struct SceneGraphTrackerTraits<Light> : ComponentTrackerTraits<Light, &Light::lightChanged> {};

namespace Render {

using MaterialTracker = SceneGraphTracker<RenderAspect, Material>;
using MeshTracker = SceneGraphTracker<RenderAspect, Mesh>;
using MeshRendererTracker = SceneGraphTracker<RenderAspect, MeshRenderer>;
using ShaderProgramTracker = SceneGraphTracker<RenderAspect, ShaderProgram>;
using TextureTracker = SceneGraphTracker<RenderAspect, Texture>;
using LightTracker = SceneGraphTracker<RenderAspect, Light>;
using BufferTracker = SceneGraphTracker<RenderAspect, Buffer>;

// The bits of the render aspect's changes-pending word, one per tracker.
enum TrackerBit : uint32_t {
    kEntityBit = 1u << 0,
    kMeshRendererBit = 1u << 1,
    kLightBit = 1u << 2,
    kMeshBit = 1u << 3,
    kMaterialBit = 1u << 4,
    kShaderProgramBit = 1u << 5,
    kTextureBit = 1u << 6,
    kBufferBit = 1u << 7,
};

// Every tracker of the render side. Mesh renderers and lights are found on
// the entities; the resources they draw with are found through what they
// name (mesh, material, program, textures, buffers) and among the objects an
// entity owns, so that a program owned by the scene (the null program) is
// known before anything draws with it.
class RenderTrackers {
public:
    explicit RenderTrackers(RenderAspect* aspect);

    // Tracks what the added and changed items name; run before the lists are
    // read, so that the lists hold everything the frame needs.
    void trackReferencedResources();
    // Forgets everything, for a new scene root.
    void clear();
    void clearChanges();

    MeshRendererTracker meshRenderers;
    LightTracker lights;
    MeshTracker meshes;
    MaterialTracker materials;
    ShaderProgramTracker shaderPrograms;
    TextureTracker textures;
    BufferTracker buffers;

    // Declared last so that it goes first: it hands items to the others.
    class EntityTracker : public EntityTrackerBase<RenderAspect> {
    public:
        EntityTracker(RenderAspect* aspect, RenderTrackers& trackers);

    protected:
        void registerComponents(Entity* entity) override;

    private:
        void scan(Entity* entity);
        void trackOwnedResource(TarnFoundation::Object* object);
        void unregisterComponents(Entity* entity) override;

        RenderTrackers& m_trackers;
    };
    EntityTracker entities;

private:
    void trackMaterialResources(Material* material);
    void trackMeshResources(Mesh* mesh);
};

} // namespace Render
} // namespace Aurel
