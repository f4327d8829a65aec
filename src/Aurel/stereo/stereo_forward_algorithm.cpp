/*
 * Draws the scene for both eyes in one pass with a view per target layer and, where the output
 * mode asks for it, composes the layers onto a presentation target. The mesh renderer callbacks
 * maintain one record each; update() turns what changed into matrices, pipelines, bind groups and
 * camera and light data; render() records uploads, scene pass and composition and submits them;
 * afterRender() publishes timings and lets the pipeline cache evict. update() has to precede
 * render() in a frame, because drawing reads what it prepared. Replaced GPU objects go through the
 * renderer's deferred deleter.
 */
#include "Aurel/stereo/stereo_forward_algorithm.h"

#include "Aurel/cameras/clip_depth.h"
#include "Aurel/cameras/stereo_camera.h"
#include "Aurel/core/entity.h"
#include "Aurel/render/builtin_shaders.h"
#include "Aurel/render/frustum.h"
#include "Aurel/render/pipelines/pipeline_key.h"
#include "Aurel/render/renderer.h"
#include "Aurel/render/scene_draw.h"
#include "Aurel/render/targets/swapchain_render_target.h"
#include "Aurel/scene/buffer.h"
#include "Aurel/scene/light.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/shader_program.h"
#include "Aurel/spatial/transform.h"
#include "TarnBindings/expression.h"
#include "TarnGpu/command_recorder.h"

#include <algorithm>
#include <cstring>
#include <spdlog/spdlog.h>
#include <string>

namespace Aurel {

namespace {

using TarnGpu::AccessFlagBit;
using TarnGpu::PipelineStageFlagBit;

// The image of `target` being rendered this frame: swapchains rotate through
// theirs, offscreen targets have one.
uint32_t currentImageIndex(const RenderTarget& target) {
    const auto* swapchain = dynamic_cast<const SwapchainRenderTarget*>(&target);
    return swapchain ? swapchain->currentImageIndex() : 0;
}

// Whether the frame may draw into `target`: a swapchain's image only when it
// was acquired for this frame (a swapchain the frame skipped has none).
bool hasImageThisFrame(const RenderTarget& target) {
    const auto* swapchain = dynamic_cast<const SwapchainRenderTarget*>(&target);
    return !swapchain || swapchain->imageAcquired();
}

} // namespace

// Built once and reused by every frame. The first barrier has no source access: a write that
// follows reads only has to wait for them. The other two follow writes, which must also be made
// visible to the later reads, so they name the transfer write and the kinds of read that come
// after it.
StereoForwardAlgorithm::Barriers::Barriers()
    : uploadsAfterReads({.memoryBarriers = {{.srcStages = PipelineStageFlagBit::AllGraphicsBit,
                                             .srcMask = AccessFlagBit::None,
                                             .dstStages = PipelineStageFlagBit::TransferBit,
                                             .dstMask = AccessFlagBit::TransferWriteBit}}})
    , uploadsBeforeReads(
          {.memoryBarriers = {{.srcStages = PipelineStageFlagBit::TransferBit,
                               .srcMask = AccessFlagBit::TransferWriteBit,
                               .dstStages = PipelineStageFlagBit::AllGraphicsBit,
                               .dstMask = AccessFlagBit::UniformReadBit | AccessFlagBit::ShaderReadBit}}})
    , transfersBeforeDrawing(
          {.memoryBarriers = {
               {.srcStages = PipelineStageFlagBit::TransferBit,
                .srcMask = AccessFlagBit::TransferWriteBit,
                .dstStages = PipelineStageFlagBit::VertexInputBit,
                .dstMask = AccessFlagBit::IndexReadBit | AccessFlagBit::VertexAttributeReadBit},
               {.srcStages = PipelineStageFlagBit::TransferBit,
                .srcMask = AccessFlagBit::TransferWriteBit,
                .dstStages = PipelineStageFlagBit::AllGraphicsBit | PipelineStageFlagBit::ComputeShaderBit,
                .dstMask = AccessFlagBit::UniformReadBit | AccessFlagBit::ShaderReadBit}}}) {}

// The public frameStatistics is bound to the private m_frameStatistics: afterRender() sets the
// private one and the public one follows.
StereoForwardAlgorithm::StereoForwardAlgorithm()
    : frameStatistics(TarnBindings::makeBoundProperty([](const Render::FrameStatistics& s) { return s; },
                                                      m_frameStatistics)) {
    setObjectName("Forward Renderer");
}

// The connected lambdas capture this, so they are cut before the members go. Handing the GPU
// objects to the deleter is the work of onDetached(), which needs the renderer for it.
StereoForwardAlgorithm::~StereoForwardAlgorithm() {
    m_phasesConnection.disconnect();
    m_samplesConnection.disconnect();
    m_sampleShadingConnection.disconnect();
}

void StereoForwardAlgorithm::onAttached() {
    // Disconnecting first keeps a single connection per signal when the algorithm is attached
    // again without having been detached.
    m_phasesConnection.disconnect();
    m_phasesConnection = renderPhases.valueChanged.connect([this](const std::vector<RenderPhase>&) {
        // New phases mean new memberships and new pipeline states, worked out
        // at the start of the next frame: until then the records may still
        // name mesh renderers that were destroyed and whose removal the
        // trackers deliver only then.
        m_membershipStale = true;
        if (renderer())
            renderer()->setNeedsUpdate();
    });
    // The sample count and sample shading are part of the pipeline state that preparePipelines()
    // fills in, so a change to either sends every record through it again in the next update().
    m_samplesConnection.disconnect();
    m_samplesConnection =
        samples.valueChanged.connect([this](const SamplesCount&) { m_membershipStale = true; });
    m_sampleShadingConnection.disconnect();
    m_sampleShadingConnection =
        sampleShading.valueChanged.connect([this](const bool&) { m_membershipStale = true; });
    // The entities' uniform data share large buffers and are selected by dynamic offset, which has
    // to be a multiple of this device limit.
    const uint64_t alignment = renderer()->adapter().properties().limits.minUniformBufferOffsetAlignment;
    m_entityBlocks = std::make_unique<EntityBlocks>(alignment);
    m_firstUpdate = true;
}

void StereoForwardAlgorithm::onDetached() {
    m_phasesConnection.disconnect();
    m_samplesConnection.disconnect();
    m_sampleShadingConnection.disconnect();
    // Without a renderer there is no deleter to hand the GPU objects to, so only the connections
    // are cut.
    if (!renderer())
        return;
    Render::ResourceDeleter& deleter = renderer()->resourceDeleter();
    // The records come first because each gives its slot back to m_entityBlocks. Only then are the
    // blocks' buffers handed over and the allocator itself dropped.
    for (Record& record : m_records)
        releaseRecordResources(record);
    m_records.clear();
    m_usedPipelines.clear();
    m_recordsChanged = true;
    m_transforms.clear();
    m_drawLists.clear();
    if (m_entityBlocks)
        m_entityBlocks->clear([&](TarnGpu::Buffer&& buffer) { deleter.deleteLater(std::move(buffer)); });
    m_entityBlocks.reset();
    m_pipelineCache.clear([this](Render::Pipeline&& pipeline) { releasePipeline(std::move(pipeline)); });
    releaseUniformBuffers();
    m_composition.release(deleter);
    for (TargetResources& resources : m_targets)
        releaseTargetResources(resources);
    m_targets.clear();
    m_materialBindGroups.clear();
    for (auto& commandBuffer : m_commandBuffers)
        deleter.deleteLater(std::move(commandBuffer));
}

void StereoForwardAlgorithm::releaseTargetResources(TargetResources& resources) {
    if (!renderer())
        return;
    Render::ResourceDeleter& deleter = renderer()->resourceDeleter();
    // The views are handed over ahead of the textures they were made from. The entry itself stays
    // in m_targets; the caller erases it.
    deleter.deleteLater(std::move(resources.msaaColorView));
    deleter.deleteLater(std::move(resources.msaaColor));
    deleter.deleteLater(std::move(resources.depthView));
    deleter.deleteLater(std::move(resources.depth));
}

// Null for a target without an entry, a null target included. The pointer holds only until
// m_targets gains or loses an entry.
StereoForwardAlgorithm::TargetResources* StereoForwardAlgorithm::targetResources(const RenderTarget* target) {
    for (TargetResources& resources : m_targets)
        if (resources.target == target)
            return &resources;
    return nullptr;
}

// Serves a new target and a resized one alike: any old entry is dropped first, so a target has at
// most one. The sample count is stored in the entry, which lets the scene pass and the pipelines
// go by what these textures really have, even after the samples property has changed.
void StereoForwardAlgorithm::onRenderTargetChanged(RenderTarget* target) {
    if (!target || !renderer())
        return;
    onRenderTargetAboutToChange(target);
    TargetResources& resources = m_targets.emplace_back();
    resources.target = target;
    resources.samples = uint32_t(samples.get());
    TarnGpu::Device& device = renderer()->device();
    // A window without a size reports 0 by 0, but a texture needs at least one pixel each way.
    // beginFrame() tests the target's real size and then only clears.
    const TarnGpu::Extent3D extent{std::max(target->width(), 1u), std::max(target->height(), 1u), 1};
    const uint32_t layers = std::max(target->layers(), 1u);
    // A target with a layer per eye needs an array view, so that one pass can write all its
    // layers; a single layer takes a plain 2D view.
    const TarnGpu::ViewType viewType =
        layers < 2 ? TarnGpu::ViewType::ViewType2D : TarnGpu::ViewType::ViewType2DArray;
    const auto sampleBits = TarnGpu::SampleCountFlagBits(resources.samples);
    // With one sample the scene is drawn straight into the target's own image and no extra colour
    // texture is made. Depth has no image in the target, so its texture is made in both cases.
    if (resources.samples > 1) {
        resources.msaaColor = device.createTexture({
            .label = "scene multisampled colour",
            .format = target->colorFormat(),
            .extent = extent,
            .arrayLayers = layers,
            .samples = sampleBits,
            .usage =
                TarnGpu::TextureUsageFlagBits::ColorAttachmentBit | TarnGpu::TextureUsageFlagBits::SampledBit,
            .memoryUsage = TarnGpu::MemoryUsage::GpuOnly,
        });
        if (resources.msaaColor.isValid())
            resources.msaaColorView = resources.msaaColor.createView({.viewType = viewType});
    }
    resources.depth = device.createTexture({
        .label = "scene depth",
        .format = renderer()->depthFormat(),
        .extent = extent,
        .arrayLayers = layers,
        .samples = sampleBits,
        .usage = TarnGpu::TextureUsageFlagBits::DepthStencilAttachmentBit,
        .memoryUsage = TarnGpu::MemoryUsage::GpuOnly,
    });
    if (resources.depth.isValid())
        resources.depthView = resources.depth.createView({.viewType = viewType});
}

void StereoForwardAlgorithm::onRenderTargetAboutToChange(RenderTarget* target) {
    const auto found = std::find_if(m_targets.begin(), m_targets.end(),
                                    [target](const TargetResources& r) { return r.target == target; });
    if (found == m_targets.end())
        return;
    releaseTargetResources(*found);
    m_targets.erase(found);
    // The composition samples the old images; build its bind groups again.
    m_composition.forgetSceneImage();
}

// Gives the index of the entity block and the slot within it, or {-1, 0} when there is no
// renderer, record or slot. The const_cast is needed because find() has no const form; nothing is
// changed through the result.
std::pair<int64_t, uint32_t> StereoForwardAlgorithm::entitySlotOf(const MeshRenderer* meshRenderer) const {
    if (!renderer())
        return {-1, 0};
    const Record* record =
        const_cast<Render::ForwardRecords&>(m_records).find(renderer()->meshRendererId(meshRenderer));
    if (!record || !record->slot)
        return {-1, 0};
    return {int64_t(m_entityBlocks->indexOf(record->slot.block)), record->slot.index};
}

// Copies into the record what drawing needs, so that drawPhase() works from ids and values and
// never reads the mesh renderer. The world matrix is not refreshed here: prepareDraws() reads it
// when m_transforms reports a move. The renderer must not be null; the callers see to that.
void StereoForwardAlgorithm::refreshRecord(Record& record, const MeshRenderer& meshRenderer) {
    const std::vector<RenderPhase>& phases = renderPhases.get();
    record.membership = phaseMembership(phases, meshRenderer.entity.get());
    record.localSphere = meshRenderer.localBoundingSphere();
    record.mesh = renderer()->meshes().idOf(meshRenderer.mesh.get());
    record.material = renderer()->materials().idOf(meshRenderer.material.get());
    record.drawCommands = meshRenderer.drawCommands.get();
}

void StereoForwardAlgorithm::onMeshRendererAdded(MeshRenderer* meshRenderer) {
    if (!meshRenderer || !renderer())
        return;
    const Render::ObjectId id = renderer()->meshRendererId(meshRenderer);
    Record* added = m_records.add(id);
    // Null also means that the mesh renderer has a record already, so a repeated call changes
    // nothing and takes no second slot.
    if (!added)
        return;
    Record& record = *added;
    m_recordsChanged = true;
    refreshRecord(record, *meshRenderer);
    // The slot is the record's place in the shared entity buffers, kept until
    // releaseRecordResources() frees it. The record starts dirty, so its pipelines follow in the
    // next prepareDraws().
    if (m_entityBlocks)
        record.slot = m_entityBlocks->allocate();
    const Entity* entity = meshRenderer->entity.get();
    m_transforms.follow(id, entity ? entity->component<Transform>() : nullptr);
    m_drawLists.markStale();
}

void StereoForwardAlgorithm::onMeshRendererChanged(MeshRenderer* meshRenderer) {
    if (!meshRenderer || !renderer())
        return;
    Record* record = m_records.find(renderer()->meshRendererId(meshRenderer));
    if (!record)
        return;
    record->dirty = true;
    m_recordsChanged = true;
    refreshRecord(*record, *meshRenderer);
    const Entity* entity = meshRenderer->entity.get();
    // Done on every change because the mesh renderer may sit on another entity now, whose
    // transform is then the one to follow. The record keeps its slot.
    m_transforms.follow(record->meshRenderer, entity ? entity->component<Transform>() : nullptr);
    // Its mesh, material or phases may be others now.
    m_drawLists.markStale();
}

// Works for a record still in m_records and for one that remove() has taken out. Slot and layout
// are emptied once given back, so the record no longer refers to anything it does not own.
void StereoForwardAlgorithm::releaseRecordResources(Record& record) {
    if (m_entityBlocks)
        m_entityBlocks->free(record.slot);
    record.slot = {};
    if (renderer())
        for (auto& bindGroup : record.entityBindGroups)
            renderer()->resourceDeleter().deleteLater(std::move(bindGroup));
    record.entityLayout = {};
}

void StereoForwardAlgorithm::onMeshRendererRemoved(MeshRenderer* meshRenderer) {
    // Only the id is looked up: the mesh renderer may be destroyed already.
    if (!renderer())
        return;
    const Render::ObjectId id = renderer()->meshRendererId(meshRenderer);
    m_transforms.forget(id);
    std::optional<Record> removed = m_records.remove(id);
    // The lists name records by position, and the last record moved; its
    // pipelines may be used by no record now.
    if (removed) {
        m_drawLists.markStale();
        m_recordsChanged = true;
    }
    if (removed)
        releaseRecordResources(*removed);
}

// Drops the camera and light bind groups made for this layout; an unknown layout is ignored.
// ensureLayoutBindGroups() makes new ones when a pipeline with such a layout is prepared again.
void StereoForwardAlgorithm::onPipelineLayoutReleased(TarnGpu::Handle<TarnGpu::PipelineLayout_t> layout) {
    const auto found = m_layoutBindGroups.find(layout);
    if (found == m_layoutBindGroups.end())
        return;
    if (renderer())
        for (auto& set : found->second.sets)
            for (auto& bindGroup : set.bindGroups)
                renderer()->resourceDeleter().deleteLater(std::move(bindGroup));
    m_layoutBindGroups.erase(found);
}

bool StereoForwardAlgorithm::canRender(uint32_t) const {
    return true;
}

void StereoForwardAlgorithm::createUniformBuffers() {
    m_frameUniforms.createBuffers(renderer()->device());
}

void StereoForwardAlgorithm::releaseUniformBuffers() {
    if (!renderer())
        return;
    Render::ResourceDeleter& deleter = renderer()->resourceDeleter();
    m_frameUniforms.releaseBuffers(deleter);
    for (auto& [layout, groups] : m_layoutBindGroups)
        for (auto& set : groups.sets)
            for (auto& bindGroup : set.bindGroups)
                deleter.deleteLater(std::move(bindGroup));
    m_layoutBindGroups.clear();
    // Entity bind groups of sets that also hold the camera or lights go too.
    for (Record& record : m_records) {
        for (auto& bindGroup : record.entityBindGroups)
            deleter.deleteLater(std::move(bindGroup));
        record.entityLayout = {};
        record.dirty = true;
        m_recordsChanged = true;
        // The null is what gets the bind groups rebuilt: preparePipelines() looks at them only
        // when the pipeline it finds differs from the record's, and the cache may well hand back
        // the very same one. Marking the record dirty alone would leave it without bind groups.
        for (PhasePipeline& pipeline : m_records.pipelinesOf(record))
            pipeline.pipeline = nullptr;
    }
}

// Prepares everything render() will read. The uniform buffers come first, since the bind groups
// made in prepareDraws() name them; then the records' phases are brought up to date, because
// prepareDraws() fills one pipeline per phase; the composition, camera and lights follow.
void StereoForwardAlgorithm::update(uint32_t) {
    const auto start = std::chrono::steady_clock::now();
    if (m_firstUpdate) {
        m_firstUpdate = false;
        releaseUniformBuffers();
        createUniformBuffers();
        // After a new attachment every overlay counts as not yet created, so the loop below has
        // each make its shader program again.
        m_createdOverlays.clear();
        m_membershipStale = true;
    }
    // The property handlers only set this flag, so several changes between two frames cost a
    // single pass over the records. The rows get their new width here, before prepareDraws()
    // indexes them by phase.
    if (m_membershipStale) {
        m_membershipStale = false;
        // Every record's pipelines are worked out again below.
        m_records.resetPipelines(uint32_t(renderPhases.get().size()));
        // After the hand-over every record's mesh renderer is one the
        // renderer holds.
        for (Record& record : m_records) {
            if (const MeshRenderer* meshRenderer = renderer()->meshRenderer(record.meshRenderer))
                refreshRecord(record, *meshRenderer);
            record.dirty = true;
        }
        m_recordsChanged = true;
    }
    // Overlays added while running are created before their first draw.
    for (AbstractOverlay* overlay : overlays.get()) {
        if (overlay && std::find(m_createdOverlays.begin(), m_createdOverlays.end(), overlay) ==
                           m_createdOverlays.end()) {
            overlay->createShaderProgram(*this);
            m_createdOverlays.push_back(overlay);
        }
    }
    prepareDraws();
    m_materialBindGroups.build(*renderer(), nullShaderProgram(), *m_logger);
    RenderTarget* sceneTarget = renderer()->renderTarget(sceneRenderTargetIndex.get());
    RenderTarget* presentTarget = renderer()->renderTarget(presentRenderTargetIndex.get());
    // Has to come before sampleSceneImage() below, which can make no bind groups until this has
    // created their layout.
    if (presentTarget)
        m_composition.preparePipelines(renderer()->device(), renderer()->resourceDeleter(),
                                       presentTarget->colorFormat());
    if (sceneTarget) {
        // Layered output reaches the screen without a composition that could
        // swap the eyes: each eye's layer is drawn with the other eye's camera.
        if (const StereoCamera* stereoCamera = camera.get())
            m_frameUniforms.updateCamera(*stereoCamera, *sceneTarget,
                                         eyesSwapped.get() && outputMode.get() == StereoOutputMode::Layered);
        // The view belongs to the image that is current now. For a swapchain it may be another one
        // each frame, and the bind groups are then made again.
        m_composition.sampleSceneImage(renderer()->device(), renderer()->resourceDeleter(),
                                       sceneTarget->textureView(currentImageIndex(*sceneTarget)));
    }
    m_frameUniforms.updateLights(renderer()->lights());
    renderer()->setNeedsUpdate();
    m_updateDuration = std::chrono::steady_clock::now() - start;
}

// Works in three stages: buffers for the entity blocks, matrices of what moved, then pipelines and
// bind groups of the records that need them. The buffers must come first, because
// buildEntityBindGroups() puts the handle of a block's buffer into the bind groups.
void StereoForwardAlgorithm::prepareDraws() {
    Render::ResourceDeleter& deleter = renderer()->resourceDeleter();
    m_entityBlocks->releaseEmptyBlocks(
        [&](TarnGpu::Buffer&& buffer) { deleter.deleteLater(std::move(buffer)); });
    for (std::size_t i = 0; i < m_entityBlocks->blockCount(); ++i) {
        EntityBlocks::Block& block = m_entityBlocks->block(i);
        if (!block.payload.isValid()) {
            block.payload =
                renderer()->device().createBuffer({.label = "entity uniforms",
                                                   .size = m_entityBlocks->blockSize(),
                                                   .usage = TarnGpu::BufferUsageFlagBits::UniformBufferBit |
                                                            TarnGpu::BufferUsageFlagBits::TransferDstBit,
                                                   .memoryUsage = TarnGpu::MemoryUsage::GpuOnly});
            // A new buffer holds nothing yet.
            block.markDirty(0, m_entityBlocks->slotsPerBlock() - 1);
        }
    }
    // Only the matrices of what moved (or is new) are read and written.
    m_matricesRead = 0;
    for (const Render::ObjectId id : m_transforms.moved()) {
        Record* record = m_records.find(id);
        if (!record)
            continue;
        // drawPhase() passes on whether this count is above zero, so that a draw list can be built
        // again in a frame where something moved.
        ++m_matricesRead;
        // The identity matrix stands in when the renderer no longer knows the id.
        const MeshRenderer* meshRenderer = renderer()->meshRenderer(id);
        record->worldMatrix =
            meshRenderer ? Render::worldMatrixOf(meshRenderer->entity.get()) : glm::mat4(1.0f);
        // This reaches the block's copy in main memory; recordUploads() later sends the ranges
        // marked dirty to the GPU buffer.
        m_entityBlocks->write(record->slot, record->worldMatrix);
    }
    m_transforms.clearMoved();

    // In a frame where no record changed, the pipelines in use are the same
    // as in the last one: each is kept alive once, however many records draw
    // with it, and the records are not walked.
    bool walkRecords = m_recordsChanged;
    // The loop stops at the first pipeline the cache no longer holds. The list does not say which
    // records used it, so all of them are walked to find those that need a new one.
    for (std::size_t i = 0; !walkRecords && i < m_usedPipelines.size(); ++i)
        walkRecords = !m_pipelineCache.keepAlive(m_usedPipelines[i].key);
    if (!walkRecords)
        return;

    const RenderTarget* sceneTarget = renderer()->renderTarget(sceneRenderTargetIndex.get());
    m_usedPipelines.clear();
    // Cleared before the walk, which sets it again for each record that stays dirty. One mesh
    // renderer that cannot be drawn yet therefore makes every following frame walk the records
    // until it can.
    m_recordsChanged = false;
    const Render::Pipeline* lastUsed = nullptr;
    for (Record& record : m_records) {
        if (!record.dirty) {
            for (PhasePipeline& phasePipeline : m_records.pipelinesOf(record)) {
                // The call has two effects: it tells the cache that the pipeline is still in use,
                // and its result says whether the pointer kept in the record still leads to a
                // cached entry.
                if (phasePipeline.pipeline && !m_pipelineCache.keepAlive(phasePipeline.key)) {
                    // Evicted after all (the record was not drawable for a
                    // while): build it again.
                    phasePipeline.pipeline = nullptr;
                    record.dirty = true;
                }
            }
        }
        // Without a scene target there is no colour format or view count to build for, so the
        // record stays dirty and waits.
        if (record.dirty && sceneTarget) {
            preparePipelines(record, *sceneTarget);
            // The record may have got or lost a pipeline for a phase.
            m_drawLists.markStale();
        }
        // One not drawable yet is tried again next frame.
        if (record.dirty)
            m_recordsChanged = true;
        for (const PhasePipeline& phasePipeline : m_records.pipelinesOf(record)) {
            // Records mostly share their pipelines with their neighbours:
            // the list stays short before it is made unique.
            if (phasePipeline.pipeline && phasePipeline.pipeline != lastUsed) {
                m_usedPipelines.push_back(phasePipeline);
                lastUsed = phasePipeline.pipeline;
            }
        }
    }
    // The order by address has no meaning of its own; it only brings equal pointers together for
    // unique(). Records using A, A, B, A put A, B, A into the list, which becomes A, B.
    const auto byPipeline = [](const PhasePipeline& a, const PhasePipeline& b) {
        return a.pipeline < b.pipeline;
    };
    const auto samePipeline = [](const PhasePipeline& a, const PhasePipeline& b) {
        return a.pipeline == b.pipeline;
    };
    std::sort(m_usedPipelines.begin(), m_usedPipelines.end(), byPipeline);
    m_usedPipelines.erase(std::unique(m_usedPipelines.begin(), m_usedPipelines.end(), samePipeline),
                          m_usedPipelines.end());
}

// Finds or makes a pipeline for each phase the record belongs to, from the phase's states, the
// mesh's vertex format, the shader program and the target. While the mesh, its GPU resource or the
// program is missing, the record keeps null pipelines and stays dirty; otherwise it is clean at
// the end.
void StereoForwardAlgorithm::preparePipelines(Record& record, const RenderTarget& sceneTarget) {
    const MeshRenderer* meshRenderer = renderer()->meshRenderer(record.meshRenderer);
    const Mesh* mesh = meshRenderer ? meshRenderer->mesh.get() : nullptr;
    const Material* material = meshRenderer ? meshRenderer->material.get() : nullptr;
    const ShaderProgram* program = material ? material->shaderProgram.get() : nullptr;
    if (!mesh || !program || !renderer()->meshes().find(mesh)) {
        // Not drawable yet: tried again next frame.
        for (PhasePipeline& phasePipeline : m_records.pipelinesOf(record))
            phasePipeline.pipeline = nullptr;
        return;
    }
    const std::vector<RenderPhase>& phases = renderPhases.get();
    const TarnGpu::VertexOptions& vertexFormat = mesh->vertexFormat.get();
    for (std::size_t i = 0; i < phases.size(); ++i) {
        PhasePipeline& phasePipeline = m_records.pipelinesOf(record)[i];
        if (!record.membership.test(i)) {
            // Emptied rather than skipped: the record may have left the phase, and an old pointer
            // here would keep its pipeline alive in the cache.
            phasePipeline = {};
            continue;
        }
        // A copy, because the gaps filled in below depend on the target and must not reach the
        // phase's own state set.
        RenderStateSet states = phases[i].renderStates ? *phases[i].renderStates : RenderStateSet{};
        if (states.colorTargets && !states.colorTargets->empty()) {
            // Only formats left undefined take the scene target's; one that the phase names stays
            // as it is. A phase without colour targets gets a single one in the else branch.
            for (TarnGpu::RenderTargetOptions& target : *states.colorTargets)
                if (target.format == TarnGpu::Format::UNDEFINED)
                    target.format = sceneTarget.colorFormat();
        } else {
            states.colorTargets = std::vector<TarnGpu::RenderTargetOptions>{
                TarnGpu::RenderTargetOptions{.format = sceneTarget.colorFormat()}};
        }
        if (!states.depthStencil)
            states.depthStencil = TarnGpu::DepthStencilOptions{};
        // Set whatever the phase says, since the pass uses the depth texture that
        // onRenderTargetChanged() made with this format, and pipeline and pass have to agree.
        states.depthStencil->format = renderer()->depthFormat();
        // The pass's sample count and how it shades: part of the key, so a
        // changed count never finds a pipeline made for the old one.
        if (!states.multisample) {
            // The count the target's textures were made with goes before the property: after a
            // change of samples the two differ until onRenderTargetChanged() makes new textures.
            // For example, with textures of 4 samples and the property just set to 8, the pipeline
            // is still made for 4.
            const TargetResources* resources = targetResources(&sceneTarget);
            states.multisample =
                TarnGpu::MultisampleOptions{.samples = TarnGpu::SampleCountFlagBits(
                                                resources ? resources->samples : uint32_t(samples.get())),
                                            .sampleShadingEnabled = sampleShading.get()};
        }
        // The number of views is part of the key, so a target with another number of layers gets
        // pipelines of its own.
        const uint32_t viewCount = sceneTarget.layers();
        const Render::PipelineKey key = Render::pipelineKey(&vertexFormat, *program, &states, viewCount);
        auto& entry = m_pipelineCache.getOrCreate(
            key, [&] { return createPipeline(&vertexFormat, program, &states, viewCount); });
        // Points into the cache entry, which the record does not own. That is why prepareDraws()
        // checks with keepAlive() each frame before the pointer is used again.
        const Render::Pipeline* pipeline = &entry.pipeline;
        phasePipeline.key = key;
        // Bind groups need a look only when the pipeline is another one. An invalid pipeline is
        // stored too and the record still becomes clean, so a failed build is not repeated every
        // frame; buildDrawList() passes over such records.
        if (pipeline != phasePipeline.pipeline && pipeline->isValid()) {
            buildEntityBindGroups(record, *pipeline, *program);
            ensureLayoutBindGroups(*pipeline, *program);
        }
        phasePipeline.pipeline = pipeline;
    }
    record.dirty = false;
}

// Makes the record's own bind groups, one per frame slot, for the set of the program that holds
// the entity block. Camera and light buffers that share that set are bound along with it, which is
// why releaseUniformBuffers() drops these groups as well.
void StereoForwardAlgorithm::buildEntityBindGroups(Record& record, const Render::Pipeline& pipeline,
                                                   const ShaderProgram& program) {
    // Groups made for the same layout fit any pipeline that has it, so a record drawn in several
    // phases with one layout builds them once.
    if (record.entityLayout == pipeline.layout && record.entityBindGroups[0].isValid())
        return;
    Render::ResourceDeleter& deleter = renderer()->resourceDeleter();
    for (auto& bindGroup : record.entityBindGroups)
        deleter.deleteLater(std::move(bindGroup));
    record.entityLayout = pipeline.layout;
    if (!record.slot)
        return;
    for (const ShaderDescriptorSet& set : program.descriptorSetLayouts()) {
        const bool hasEntity = std::any_of(set.bindings.begin(), set.bindings.end(), [](const auto& b) {
            return b.blockKind == UniformBlockKind::Entity;
        });
        if (!hasEntity || set.set >= pipeline.bindGroupLayouts.size())
            continue;
        record.entitySet = set.set;
        for (uint32_t slot = 0; slot < kFrameSlots; ++slot) {
            TarnGpu::BindGroupOptions options{.label = "entity",
                                              .layout = pipeline.bindGroupLayouts[set.set]};
            for (const ShaderResourceBinding& binding : set.bindings) {
                TarnGpu::BindGroupResource resource{.type = binding.type};
                if (binding.blockKind == UniformBlockKind::Entity) {
                    resource.buffer = record.slot.block->payload.handle();
                    // The buffer holds the slots of many entities. The size limits the binding to
                    // the data of one slot, and the dynamic offset given in drawPhase() says
                    // which.
                    resource.size = Render::kEntitySlotDataSize;
                } else if (binding.blockKind == UniformBlockKind::Camera) {
                    resource.buffer = m_frameUniforms.cameraBuffer();
                } else if (binding.blockKind == UniformBlockKind::Lights) {
                    resource.buffer = m_frameUniforms.lightsBuffer();
                } else {
                    continue;
                }
                options.resources.push_back({.binding = binding.binding, .resource = resource});
            }
            record.entityBindGroups[slot] = renderer()->device().createBindGroup(options);
        }
        // The record has room for one set number and its groups, so the search ends with the first
        // set that holds the entity block.
        return;
    }
}

// Makes the camera and light bind groups once per pipeline layout, for drawPhase() to share
// between all records drawn with it. The map entry is created even when no set qualifies, so the
// program's sets are not examined again for that layout.
void StereoForwardAlgorithm::ensureLayoutBindGroups(const Render::Pipeline& pipeline,
                                                    const ShaderProgram& program) {
    if (m_layoutBindGroups.contains(pipeline.layout))
        return;
    LayoutBindGroups& groups = m_layoutBindGroups[pipeline.layout];
    for (const ShaderDescriptorSet& set : program.descriptorSetLayouts()) {
        if (set.bindings.empty() || set.set >= pipeline.bindGroupLayouts.size())
            continue;
        // Sets of the camera and lights only; one with the entity block is
        // the record's, one with material blocks the material's.
        const bool ours = std::all_of(set.bindings.begin(), set.bindings.end(), [](const auto& b) {
            return b.blockKind == UniformBlockKind::Camera || b.blockKind == UniformBlockKind::Lights;
        });
        if (!ours)
            continue;
        LayoutBindGroups::Set& bound = groups.sets.emplace_back();
        bound.set = set.set;
        for (uint32_t slot = 0; slot < kFrameSlots; ++slot) {
            TarnGpu::BindGroupOptions options{.label = "camera and lights",
                                              .layout = pipeline.bindGroupLayouts[set.set]};
            for (const ShaderResourceBinding& binding : set.bindings) {
                const bool camera = binding.blockKind == UniformBlockKind::Camera;
                options.resources.push_back(
                    {.binding = binding.binding,
                     .resource = {.type = binding.type,
                                  .buffer = camera ? m_frameUniforms.cameraBuffer()
                                                   : m_frameUniforms.lightsBuffer(),
                                  .size = camera ? Render::kCameraBufferSize : Render::kLightsBufferSize}});
            }
            bound.bindGroups[slot] = renderer()->device().createBindGroup(options);
        }
    }
}

void StereoForwardAlgorithm::recordUploads(TarnGpu::CommandRecorder& recorder, uint32_t frameSlot) {
    // The previous frame's shaders may still read these buffers: the copies
    // wait for them (the buffers are shared by both frame slots).
    recorder.memoryBarrier(m_barriers.uploadsAfterReads);
    m_uploadedBytes = 0;
    // The entity buffers keep what they were given: only the slots that
    // changed since are copied, both frame slots reading the one buffer.
    for (std::size_t i = 0; i < m_entityBlocks->blockCount(); ++i) {
        EntityBlocks::Block& block = m_entityBlocks->block(i);
        if (!block.payload.isValid() || !block.isDirty())
            continue;
        // Offsets are the same in the copy in main memory and in the GPU buffer, so a range is
        // sent from and to the same place.
        m_entityBlocks->forEachDirtyRange(block, [&](uint64_t offset, uint64_t size) {
            recorder.updateBuffer({.dstBuffer = block.payload.handle(),
                                   .dstOffset = offset,
                                   .data = block.bytes.data() + offset,
                                   .byteSize = size});
            m_uploadedBytes += size;
        });
        // Only now, with all its ranges recorded, does the block count as clean. A block whose
        // buffer could not be made is passed over above and stays dirty, so nothing written to it
        // is lost.
        block.markClean();
    }
    m_uploadedBytes += m_frameUniforms.recordUploads(recorder);
    m_uploadedBytes += m_materialBindGroups.recordUniformUploads(recorder, *renderer(), frameSlot);
    recorder.memoryBarrier(m_barriers.uploadsBeforeReads);
}

// Asked once per frame, before the scene pass, because two things must agree on the answer:
// beginFrame() leaves the scene image in the layout for sampling or for presenting, and render()
// records the composition or not.
bool StereoForwardAlgorithm::willCompose() const {
    if (outputMode.get() == StereoOutputMode::Layered || !m_composition.isReady())
        return false;
    const RenderTarget* scene = renderer()->renderTarget(sceneRenderTargetIndex.get());
    const RenderTarget* present = renderer()->renderTarget(presentRenderTargetIndex.get());
    // Drawing into the image being sampled is no composition.
    return scene && present && scene != present && hasImageThisFrame(*present);
}

// Records the uploads, begins the scene pass in scenePass and draws the phases into it. False
// means that no pass was begun, for lack of a target, its textures or an image to draw into, so
// the caller must end the pass only on true. The uploads are recorded in either case.
bool StereoForwardAlgorithm::beginFrame(TarnGpu::CommandRecorder& recorder, uint32_t frameSlot,
                                        bool composeAfter, TarnGpu::RenderPassCommandRecorder& scenePass) {
    Renderer& r = *renderer();
    recordUploads(recorder, frameSlot);
    for (Buffer* buffer : r.hostVisibleBuffersWithGenerators()) {
        Render::BufferResource* resource = r.buffers().find(buffer);
        if (!resource || !resource->buffer.isValid())
            continue;
        auto* mapped = static_cast<std::byte*>(resource->buffer.map());
        if (mapped) {
            // Each frame slot has its own part of the buffer, so the generator does not write over
            // data that the other slot's frame may still be reading.
            buffer->dataGenerator.get()(mapped + resource->frameSlotOffset(frameSlot));
            // Memory that is not host-coherent shows the device nothing until flushed.
            resource->buffer.flush();
        }
        resource->buffer.unmap();
    }
    // Copies cannot be recorded inside a render pass, so these and the barrier that makes them
    // visible to the draws have to come before beginRenderPass().
    r.recordPendingUploads(recorder);
    recorder.memoryBarrier(m_barriers.transfersBeforeDrawing);

    RenderTarget* target = r.renderTarget(sceneRenderTargetIndex.get());
    const TargetResources* resources = targetResources(target);
    if (!target || !resources || !hasImageThisFrame(*target) ||
        !target->textureView(currentImageIndex(*target)).isValid())
        return false;
    const bool multisampled = resources->samples > 1 && resources->msaaColorView.isValid();
    // The pass itself moves the image into the layout of its next use: sampled by the composition,
    // or presented as it is.
    const TarnGpu::TextureLayout finalLayout =
        composeAfter ? TarnGpu::TextureLayout::ShaderReadOnlyOptimal : TarnGpu::TextureLayout::PresentSrc;
    const glm::vec4 clear = clearColor.get();
    m_scenePassOptions.colorAttachments.resize(1);
    TarnGpu::ColorAttachment& color = m_scenePassOptions.colorAttachments[0];
    const auto targetView = target->textureView(currentImageIndex(*target));
    // With several samples the pass draws into the multisampled texture and resolves into the
    // target's image. With one sample it draws into the target's image directly.
    color.view = multisampled ? resources->msaaColorView.handle() : targetView;
    // The options outlive the frame, so the resolve view is emptied when it is not needed; one
    // left over from a multisampled frame would otherwise stay set.
    color.resolveView = multisampled ? targetView : TarnGpu::Handle<TarnGpu::TextureView_t>{};
    color.clearValue = TarnGpu::ColorClearValue::fromFloats(clear.r, clear.g, clear.b, clear.a);
    color.finalLayout = finalLayout;
    color.resolveFinalLayout = finalLayout;
    m_scenePassOptions.depthStencilAttachment.view = resources->depthView.handle();
    m_scenePassOptions.depthStencilAttachment.depthClearValue = kFarClipDepth;
    m_scenePassOptions.samples = TarnGpu::SampleCountFlagBits(multisampled ? resources->samples : 1);
    // One view per layer: view 0 is the left eye.
    m_scenePassOptions.viewCount = std::max(target->layers(), 1u);
    scenePass = recorder.beginRenderPass(m_scenePassOptions);

    m_drawCount = 0;
    m_drawLists.beginFrame();
    const float width = float(target->width());
    const float height = float(target->height());
    // A target made while its window had no size yet (or was minimised)
    // records a zero extent over a one-pixel image: a zero viewport is
    // invalid, so the pass only clears until the window has a size.
    if (target->width() == 0 || target->height() == 0)
        return true;
    if (m_records.empty()) {
        scenePass.setViewport({.x = 0.0f, .y = height, .width = width, .height = -height});
        return true;
    }
    for (uint32_t phase = 0; phase < renderPhases.get().size(); ++phase)
        drawPhase(scenePass, phase, frameSlot, *target);
    m_drawLists.endFrame();
    return true;
}

// Fills one phase's list with the records that can be drawn, then has it sorted. An item names its
// record by position, so the list is good only while the records keep their places; this is why
// adding and removing a mesh renderer call markStale().
void StereoForwardAlgorithm::buildDrawList(uint32_t phaseIndex, std::vector<Render::DrawItem>& items) {
    const RenderPhase& phase = renderPhases.get()[phaseIndex];
    // The camera of view 0 stands for both eyes: one draw covers both views at once, so there can
    // be only one order.
    const Render::CameraData& eye = m_frameUniforms.cameraData()[0];
    items.clear();
    for (uint32_t i = 0; i < m_records.size(); ++i) {
        const Record& record = m_records[i];
        // The phases may have been changed since the last update(), and the pipeline rows then
        // still have the old width. With rows of 2 and a list of 3 phases, phase 2 has no entry
        // and must not be read.
        if (!record.membership.test(phaseIndex) || phaseIndex >= m_records.phaseCount())
            continue;
        const Render::Pipeline* pipeline = m_records.pipelinesOf(record)[phaseIndex].pipeline;
        // drawPhase() uses the pipeline without testing it, so records lacking a valid one have to
        // be left out here.
        if (!pipeline || !pipeline->isValid())
            continue;
        Render::DrawItem item{.record = i, .mesh = record.mesh.index, .material = record.material.index};
        // Blending depends on the order of the draws, so alpha items carry a depth, measured at
        // the centre of their bounding sphere in world space. Other phases do not need it and skip
        // the work.
        if (phase.type == RenderPhase::Type::Alpha) {
            const glm::vec3 center =
                glm::vec3(record.worldMatrix * glm::vec4(record.localSphere.center, 1.0f));
            item.depth = Render::viewDepth(center, glm::vec3(eye.position), glm::vec3(eye.viewDirection));
        }
        items.push_back(item);
    }
    m_drawLists.sort(phaseIndex, phase.type, eye.position, eye.viewDirection);
}

// Records one phase's draws from its sorted list and binds only what differs from the previous
// draw. The previous pipeline, layout, mesh and material all start empty, so the first draw finds
// its state unbound. Draws left out by the tests at the top of the loop do not touch these, so
// they always describe what is really bound.
void StereoForwardAlgorithm::drawPhase(TarnGpu::RenderPassCommandRecorder& pass, uint32_t phaseIndex,
                                       uint32_t frameSlot, const RenderTarget& sceneTarget) {
    const RenderPhase& phase = renderPhases.get()[phaseIndex];
    std::vector<Render::DrawItem>& items = m_drawLists.list(phaseIndex);
    const Render::CameraData& eye = m_frameUniforms.cameraData()[0];
    if (m_drawLists.needsBuild(phase.type, m_matricesRead != 0, eye.position, eye.viewDirection))
        buildDrawList(phaseIndex, items);

    const uint32_t width = sceneTarget.width();
    const uint32_t height = sceneTarget.height();
    const Render::Pipeline* previousPipeline = nullptr;
    TarnGpu::Handle<TarnGpu::PipelineLayout_t> previousLayout;
    const MaterialResource* previousMaterial = nullptr;
    // Draws come sorted by material and mesh: consecutive draws mostly share
    // their mesh's buffers, which stay bound.
    const Render::MeshResource* previousMesh = nullptr;
    for (const Render::DrawItem& item : items) {
        const Record& record = m_records[item.record];
        // Both eyes are the view: what only the right eye sees (at the
        // right edge of its image) is drawn too.
        if (phase.frustumCulling) {
            // Tested at each draw and not while the list is built, so a list kept from an earlier
            // frame stays right when the cameras turn.
            const BoundingSphere sphere = transformedSphere(record.worldMatrix, record.localSphere);
            if (Render::isOutsideFrustum(m_frameUniforms.cameraData()[0].frustumPlanes, sphere) &&
                Render::isOutsideFrustum(m_frameUniforms.cameraData()[1].frustumPlanes, sphere))
                continue;
        }
        // Mesh and material are looked up by id in every frame, so a mesh removed since the list
        // was built yields null and its draw is left out.
        const Render::MeshResource* mesh = renderer()->meshes().find(record.mesh);
        const MaterialResource* material = renderer()->materials().find(record.material);
        if (!mesh || (material && material->unbound))
            continue;
        const Render::Pipeline* pipeline = m_records.pipelinesOf(record)[phaseIndex].pipeline;
        bool layoutChanged = false;
        if (pipeline != previousPipeline) {
            pass.setPipeline(pipeline->pipeline.handle());
            pass.setViewport(Render::sceneViewport(width, height));
            // Bind groups stay valid across pipelines that share a layout, so a new pipeline with
            // the same layout needs none of them bound again.
            layoutChanged = pipeline->layout != previousLayout;
            previousPipeline = pipeline;
            previousLayout = pipeline->layout;
        }
        if (mesh != previousMesh) {
            for (uint32_t i = 0; i < mesh->vertexBuffers.size(); ++i)
                pass.setVertexBuffer(i, mesh->vertexBuffers[i].buffer,
                                     mesh->vertexBuffers[i].offsets[frameSlot % 2]);
            if (mesh->isIndexed())
                pass.setIndexBuffer(mesh->indexBuffer);
            previousMesh = mesh;
        }
        if (layoutChanged) {
            if (const auto found = m_layoutBindGroups.find(pipeline->layout);
                found != m_layoutBindGroups.end())
                for (const LayoutBindGroups::Set& set : found->second.sets)
                    pass.setBindGroup(set.set, set.bindGroups[frameSlot % 2].handle(), pipeline->layout);
        }
        // A new layout may have disturbed the material's sets too.
        if (material != previousMaterial || layoutChanged) {
            if (material) {
                const auto& bindGroups = material->bindGroups[frameSlot % 2];
                // The place in the array is the set number. An invalid entry leaves that set as it
                // is, so groups bound for the camera and lights are not disturbed.
                for (uint32_t set = 0; set < bindGroups.size(); ++set)
                    if (bindGroups[set].isValid())
                        pass.setBindGroup(set, bindGroups[set].handle(), pipeline->layout);
            }
            previousMaterial = material;
        }
        if (record.entityBindGroups[frameSlot % 2].isValid()) {
            // Records in the same block share its buffer and differ only in this offset, so the
            // entity's group is bound for each record even when nothing else changes.
            m_dynamicOffset[0] = m_entityBlocks->offset(record.slot);
            pass.setBindGroup(record.entitySet, record.entityBindGroups[frameSlot % 2].handle(),
                              pipeline->layout, m_dynamicOffset);
        }
        const auto draw = [&](const MeshRenderer::DrawCommand& command) {
            // Set for every draw, even when it repeats the last: on lavapipe a
            // phase that leaves the repeats out takes longer to draw.
            pass.setScissor(Render::drawScissor(command, width, height));
            if (mesh->isIndexed())
                pass.drawIndexed(TarnGpu::DrawIndexedCommand{.indexCount = command.count,
                                                             .instanceCount = command.instanceCount,
                                                             .firstIndex = command.first,
                                                             .vertexOffset = command.vertexOffset,
                                                             .firstInstance = command.firstInstance});
            else
                pass.draw(TarnGpu::DrawCommand{.vertexCount = command.count,
                                               .instanceCount = command.instanceCount,
                                               .firstVertex = command.first,
                                               .firstInstance = command.firstInstance});
            ++m_drawCount;
        };
        const std::vector<MeshRenderer::DrawCommand>& commands = record.drawCommands;
        // No commands means the whole mesh, in one draw of all its indices or, without an index
        // buffer, all its vertices. As soon as there are commands, only they are drawn.
        if (commands.empty())
            draw(Render::wholeMeshDraw(mesh->isIndexed() ? mesh->indexCount : mesh->vertexCount));
        else
            for (const MeshRenderer::DrawCommand& command : commands)
                draw(command);
    }
}

// Runs only after willCompose() has found the presentation target and its image, so neither is
// tested again. Overlays record their draws after the composition and inside the same pass, which
// puts them on top of it; their postPass() runs once the pass has ended, where commands not
// allowed inside a pass can be recorded.
void StereoForwardAlgorithm::recordComposition(TarnGpu::CommandRecorder& recorder, uint32_t frameSlot) {
    RenderTarget* target = renderer()->renderTarget(presentRenderTargetIndex.get());
    const uint32_t width = target->width();
    const uint32_t height = target->height();
    m_compositionPassOptions.colorAttachments.resize(1);
    TarnGpu::ColorAttachment& color = m_compositionPassOptions.colorAttachments[0];
    color.view = target->textureView(currentImageIndex(*target));
    // Opaque black is what remains wherever no step of the plan draws.
    color.clearValue = TarnGpu::ColorClearValue::fromFloats(0.0f, 0.0f, 0.0f, 1.0f);
    color.finalLayout = TarnGpu::TextureLayout::PresentSrc;
    // One view, although the scene pass may have had two: the composition programs read the eyes
    // as layers of the scene image and write a single picture.
    m_compositionPassOptions.viewCount = 1;
    TarnGpu::RenderPassCommandRecorder pass = recorder.beginRenderPass(m_compositionPassOptions);

    const Render::CompositionPlan plan(outputMode.get(), width, height,
                                       {.eyesSwapped = eyesSwapped.get(),
                                        .screenRowOfTop = screenRowOfTop.get(),
                                        .screenColumnOfLeft = screenColumnOfLeft.get(),
                                        .leftEyeBand = floatingWindowBands.get().x,
                                        .rightEyeBand = floatingWindowBands.get().y});
    m_composedLastFrame = m_composition.draw(pass, plan, width, height, frameSlot);
    pass.setViewport({.width = float(width), .height = float(height)});
    for (AbstractOverlay* overlay : overlays.get())
        if (overlay)
            overlay->recordDraws(pass, frameSlot);
    pass.end();
    for (AbstractOverlay* overlay : overlays.get())
        if (overlay)
            overlay->postPass(recorder, frameSlot);
}

// Finishes the commands and submits them to the graphics queue, signalling the slot's semaphore,
// which is also returned for the caller to wait on, and the fence. The command buffer is kept in
// its slot because it has to live until the GPU has run it.
TarnGpu::Handle<TarnGpu::GpuSemaphore_t> StereoForwardAlgorithm::submitFrame(
    TarnGpu::CommandRecorder& recorder, uint32_t frameSlot,
    const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
    const TarnGpu::Handle<TarnGpu::Fence_t>& fence) {
    // The slot's fence was waited on: its previous command buffer is done.
    m_commandBuffers[frameSlot % kFrameSlots] = recorder.finish();
    const TarnGpu::Handle<TarnGpu::GpuSemaphore_t> renderComplete = renderCompleteSemaphore(frameSlot);
    m_submit.commandBuffers.resize(1);
    m_submit.commandBuffers[0] = m_commandBuffers[frameSlot % kFrameSlots].handle();
    m_submit.waitSemaphores = waitSemaphores;
    m_submit.signalSemaphores.resize(1);
    m_submit.signalSemaphores[0] = renderComplete;
    m_submit.signalFence = fence;
    TarnGpu::Queue queue = renderer()->graphicsQueue();
    queue.submit(m_submit);
    // Time spent on the CPU from startFrame() to the end of the submission; how long the GPU takes
    // is not in it.
    m_renderDuration = std::chrono::steady_clock::now() - m_renderStart;
    return renderComplete;
}

TarnGpu::CommandRecorder StereoForwardAlgorithm::startFrame() {
    m_renderStart = std::chrono::steady_clock::now();
    return renderer()->device().createCommandRecorder({.queue = renderer()->graphicsQueue().handle()});
}

TarnGpu::Handle<TarnGpu::GpuSemaphore_t>
StereoForwardAlgorithm::render(uint32_t frameSlot,
                               const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
                               const TarnGpu::Handle<TarnGpu::Fence_t>& fence) {
    TarnGpu::CommandRecorder recorder = startFrame();
    const bool compose = willCompose();
    TarnGpu::RenderPassCommandRecorder scenePass;
    // Set again by recordComposition() when its plan drew something, so a frame that does not get
    // that far reports false.
    m_composedLastFrame = false;
    if (beginFrame(recorder, frameSlot, compose, scenePass)) {
        scenePass.end();
        if (compose)
            recordComposition(recorder, frameSlot);
    }
    // Submitted even when no scene pass was begun: the uploads are recorded by then, and the
    // semaphore and fence still have to be signalled for whoever waits on them.
    return submitFrame(recorder, frameSlot, waitSemaphores, fence);
}

void StereoForwardAlgorithm::releasePipeline(Render::Pipeline&& pipeline) {
    // The layout belongs to the layout cache, which drops it with the
    // program's resource.
    if (renderer())
        renderer()->resourceDeleter().deleteLater(std::move(pipeline.pipeline));
}

// Closes the frame with the durations that update() and submitFrame() measured. What is published
// is the average over the recorded frames, not the last one alone.
void StereoForwardAlgorithm::afterRender(uint32_t) {
    m_statistics.record({.updateDuration = m_updateDuration, .renderDuration = m_renderDuration});
    m_frameStatistics.set(m_statistics.average());
    // Comes after prepareDraws() has told the cache which pipelines this frame uses, so that
    // eviction can go by up-to-date use.
    m_pipelineCache.afterRender(
        [this](Render::Pipeline&& pipeline) { releasePipeline(std::move(pipeline)); });
}

} // namespace Aurel
