#include "Aurel/render/render_aspect.h"

#include "Aurel/render/render_algorithm.h"
#include "TarnFoundation/logging.h"

#include <spdlog/spdlog.h>

namespace Aurel {

RenderAspect::RenderAspect(const RenderDeviceDescription& description)
    : m_logger(TarnFoundation::createLogger("render aspect", spdlog::level::debug))
    , m_trackers(this) {
    setObjectName("Render Aspect");
    m_renderer = addChild(std::make_unique<Renderer>(this, description));
}

RenderAspect::~RenderAspect() {
    // The trackers stop listening before the renderer and its algorithm go.
    m_trackers.clear();
    takeChild(m_renderer).reset();
}

std::unique_ptr<RenderAlgorithm>
RenderAspect::setRenderAlgorithm(std::unique_ptr<RenderAlgorithm> algorithm) {
    return m_renderer->setRenderAlgorithm(std::move(algorithm));
}

void RenderAspect::onRootEntityChanging(Entity* oldRoot, Entity*) {
    if (!oldRoot)
        return;
    m_trackers.clear();
    m_renderer->releaseSceneResources();
}

void RenderAspect::onRootEntityChanged(Entity*, Entity* newRoot) {
    if (!newRoot)
        return;
    if (RenderAlgorithm* algorithm = m_renderer->renderAlgorithm())
        algorithm->onSceneRootSet();
    m_trackers.entities.track(newRoot);
}

void RenderAspect::onEngineFrame() {
    deliverSceneChanges();
    if (m_renderer->prepareFrame())
        m_renderer->render();
}

void RenderAspect::deliverSceneChanges() {
    using namespace Render;
    if (changesPending() == 0)
        return;
    m_trackers.trackReferencedResources();

    // What went away goes first, users before what they use; the removed
    // objects may be destroyed already and are only looked up by address.
    if (hasChangesPending(kMeshRendererBit))
        for (MeshRenderer* meshRenderer : m_trackers.meshRenderers.removed())
            m_renderer->removeMeshRenderer(meshRenderer);
    if (hasChangesPending(kLightBit))
        for (Light* light : m_trackers.lights.removed())
            m_renderer->lights().remove(light);
    if (hasChangesPending(kMeshBit))
        for (Mesh* mesh : m_trackers.meshes.removed())
            m_renderer->meshes().remove(mesh);
    if (hasChangesPending(kMaterialBit))
        for (Material* material : m_trackers.materials.removed())
            m_renderer->materials().remove(material);
    if (hasChangesPending(kShaderProgramBit) && !m_trackers.shaderPrograms.removed().empty()) {
        for (ShaderProgram* program : m_trackers.shaderPrograms.removed())
            m_renderer->shaderPrograms().remove(program);
        if (RenderAlgorithm* algorithm = m_renderer->renderAlgorithm())
            algorithm->releaseUnusedPipelineLayouts();
    }
    if (hasChangesPending(kTextureBit))
        for (Texture* texture : m_trackers.textures.removed())
            m_renderer->textures().remove(texture);
    if (hasChangesPending(kBufferBit))
        for (Buffer* buffer : m_trackers.buffers.removed())
            m_renderer->buffers().remove(buffer);

    // Then additions and changes, what is used before its users.
    auto addAndUpdate = [this](uint32_t bit, auto& tracker, auto& storage) {
        if (!hasChangesPending(bit))
            return;
        for (auto* item : tracker.added())
            storage.add(item);
        for (auto* item : tracker.changed())
            storage.update(item);
    };
    addAndUpdate(kBufferBit, m_trackers.buffers, m_renderer->buffers());
    addAndUpdate(kTextureBit, m_trackers.textures, m_renderer->textures());
    addAndUpdate(kShaderProgramBit, m_trackers.shaderPrograms, m_renderer->shaderPrograms());
    // A program rebuilt in place keeps its resource, but its materials'
    // bind groups were made for the old layouts. A changed texture gets a new
    // image, view and sampler, and the old ones go once the frames in flight
    // are done: bind groups that still name them would then sample destroyed
    // objects. So would those of a removed texture.
    const bool programsChanged =
        hasChangesPending(kShaderProgramBit) && !m_trackers.shaderPrograms.changed().empty();
    const bool texturesChanged = hasChangesPending(kTextureBit) && (!m_trackers.textures.changed().empty() ||
                                                                    !m_trackers.textures.removed().empty());
    if (programsChanged || texturesChanged)
        for (auto& [material, resource] : m_renderer->materials().resources())
            m_renderer->materials().releaseBindGroups(*resource);
    addAndUpdate(kMaterialBit, m_trackers.materials, m_renderer->materials());
    addAndUpdate(kMeshBit, m_trackers.meshes, m_renderer->meshes());
    m_renderer->meshes().followBufferChanges();
    addAndUpdate(kLightBit, m_trackers.lights, m_renderer->lights());
    if (hasChangesPending(kMeshRendererBit)) {
        for (MeshRenderer* meshRenderer : m_trackers.meshRenderers.added())
            m_renderer->addMeshRenderer(meshRenderer);
        for (MeshRenderer* meshRenderer : m_trackers.meshRenderers.changed())
            m_renderer->changeMeshRenderer(meshRenderer);
    }
    m_trackers.clearChanges();
}

} // namespace Aurel
