#pragma once

#include "Aurel/render/abstract_overlay.h"
#include "Aurel/render/camera_buffer.h"
#include "Aurel/render/camera_data.h"
#include "Aurel/render/draw_lists.h"
#include "Aurel/render/draw_order.h"
#include "Aurel/render/entity_uniform_blocks.h"
#include "Aurel/render/frame_statistics.h"
#include "Aurel/render/frame_uniforms.h"
#include "Aurel/render/lights_buffer.h"
#include "Aurel/render/object_ids.h"
#include "Aurel/render/pipelines/pipeline_cache.h"
#include "Aurel/render/render_algorithm.h"
#include "Aurel/render/render_phase.h"
#include "Aurel/render/storage/material_bind_group_builder.h"
#include "Aurel/render/transform_tracker.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/spatial/bounding_sphere.h"
#include "Aurel/stereo/composition_plan.h"
#include "Aurel/stereo/forward_records.h"
#include "Aurel/stereo/stereo_composition.h"
#include "Aurel/stereo/stereo_output_mode.h"
#include "TarnBindings/connection_handle.h"
#include "TarnBindings/property.h"
#include "TarnGpu/bind_group.h"
#include "TarnGpu/bind_group_layout.h"
#include "TarnGpu/buffer.h"
#include "TarnGpu/command_buffer.h"
#include "TarnGpu/command_recorder.h"
#include "TarnGpu/command_recorder_options.h"
#include "TarnGpu/graphics_pipeline.h"
#include "TarnGpu/queue_options.h"
#include "TarnGpu/render_pass_command_recorder.h"
#include "TarnGpu/render_pass_command_recorder_options.h"
#include "TarnGpu/sampler.h"
#include "TarnGpu/shader_module.h"
#include "TarnGpu/texture.h"
#include "TarnGpu/texture_view.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace TarnGpu {
class CommandRecorder;
class RenderPassCommandRecorder;
} // namespace TarnGpu

namespace Aurel {

class Material;
class StereoCamera;
struct MaterialResource;

// Draws the scene once for both eyes in one multiview pass into a two-layer
// scene target (view 0 = left eye = layer 0), phase by phase, then either
// leaves the layers as they are (Layered) or composes them onto the
// presentation target: side by side, top and bottom, interleaved rows, one
// eye, or a red/cyan anaglyph (plain or Dubois).
class StereoForwardAlgorithm : public RenderAlgorithm {
public:
    using RenderPhase = Aurel::RenderPhase;

    StereoForwardAlgorithm();
    ~StereoForwardAlgorithm() override;

    void onAttached() override;
    void onDetached() override;
    void onRenderTargetChanged(RenderTarget* target) override;
    void onRenderTargetAboutToChange(RenderTarget* target) override;
    void onMeshRendererAdded(MeshRenderer* meshRenderer) override;
    void onMeshRendererChanged(MeshRenderer* meshRenderer) override;
    void onMeshRendererRemoved(MeshRenderer* meshRenderer) override;
    void onPipelineLayoutReleased(TarnGpu::Handle<TarnGpu::PipelineLayout_t> layout) override;
    bool canRender(uint32_t frameSlot) const override;
    void update(uint32_t frameSlot) override;
    TarnGpu::Handle<TarnGpu::GpuSemaphore_t>
    render(uint32_t frameSlot, const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
           const TarnGpu::Handle<TarnGpu::Fence_t>& fence) override;
    void afterRender(uint32_t frameSlot) override;

    // The camera buffer (896 bytes) and the lights buffer (656 bytes).
    virtual void createUniformBuffers();
    // Both buffers to deferred deletion, with every camera and light bind group.
    virtual void releaseUniformBuffers();
    // Entity matrices, camera, lights and material uniforms into their
    // buffers, then a barrier from those copies to the shaders' reads.
    virtual void recordUploads(TarnGpu::CommandRecorder& recorder, uint32_t frameSlot);

    TarnBindings::Property<glm::vec4> clearColor{glm::vec4(0.2f, 0.2f, 0.2f, 1.0f)};
    // Not owned; while null the camera data keep their last values.
    TarnBindings::Property<StereoCamera*> camera{nullptr};
    // Not owned.
    TarnBindings::Property<std::vector<AbstractOverlay*>> overlays;
    TarnBindings::Property<std::vector<RenderPhase>> renderPhases{
        std::vector<RenderPhase>{RenderPhase::defaultPhase()}};
    TarnBindings::Property<uint32_t> sceneRenderTargetIndex{0};
    TarnBindings::Property<uint32_t> presentRenderTargetIndex{0};
    TarnBindings::Property<StereoOutputMode> outputMode{StereoOutputMode::SideBySide};
    // Every output shows the right eye where the left eye belongs and the
    // other way round (for glasses worn the other way, or a display whose
    // polarisation starts with the other eye). Layered output, which has no
    // composition, swaps the eyes' camera data instead.
    TarnBindings::Property<bool> eyesSwapped{false};
    // The screen row of the presentation target's top row, in pixels from
    // the top of the screen; the owner keeps it up to date as the window
    // moves. Row-interleaved output counts its rows from it.
    TarnBindings::Property<int32_t> screenRowOfTop{0};
    // The same for the screen column of its left column, which
    // column-interleaved and checkerboard output count from.
    TarnBindings::Property<int32_t> screenColumnOfLeft{0};
    // The floating window: the shares of the eye image's width that every
    // composed output shows black at the left eye's left edge (x) and at the
    // right eye's right edge (y), so that the window's frame stands in front
    // of what crosses it. The owner decides them every frame.
    TarnBindings::Property<glm::vec2> floatingWindowBands{glm::vec2(0.0f)};

private:
    TarnBindings::Property<Render::FrameStatistics> m_frameStatistics;

public:
    // Average CPU durations of update and render over the last ten frames.
    TarnBindings::Property<Render::FrameStatistics> frameStatistics;

    // What the last render() drew, for tests and tools.
    uint32_t drawCount() const noexcept { return m_drawCount; }
    uint32_t entityStride() const noexcept { return m_entityBlocks ? m_entityBlocks->stride() : 0; }
    std::size_t entityBlockCount() const noexcept {
        return m_entityBlocks ? m_entityBlocks->blockCount() : 0;
    }
    // The (block position, slot index) of a mesh renderer's matrix; (-1, 0)
    // when it has none.
    std::pair<int64_t, uint32_t> entitySlotOf(const MeshRenderer* meshRenderer) const;
    const Render::StereoCameraData& cameraData() const noexcept { return m_frameUniforms.cameraData(); }
    const Render::CameraBufferBytes& cameraBufferBytes() const noexcept {
        return m_frameUniforms.cameraBytes();
    }
    const Render::LightsBufferBytes& lightsBufferBytes() const noexcept {
        return m_frameUniforms.lightsBytes();
    }
    TarnGpu::Handle<TarnGpu::Buffer_t> cameraBuffer() const noexcept {
        return m_frameUniforms.cameraBuffer();
    }
    TarnGpu::Handle<TarnGpu::Buffer_t> lightsBuffer() const noexcept {
        return m_frameUniforms.lightsBuffer();
    }
    std::size_t pipelineCacheSize() const noexcept { return m_pipelineCache.size(); }
    uint64_t pipelineCacheHits() const noexcept { return m_pipelineCache.hits(); }
    uint64_t pipelineCacheMisses() const noexcept { return m_pipelineCache.misses(); }
    std::size_t recordCount() const noexcept { return m_records.size(); }
    // Pipeline layouts that have camera and lights bind groups.
    std::size_t layoutBindGroupCount() const noexcept { return m_layoutBindGroups.size(); }
    // The bytes the last render() copied into the algorithm's buffers: the
    // camera, and of the entity matrices, the lights and the material
    // uniforms only what changed or has a generator.
    uint64_t uploadedBytes() const noexcept { return m_uploadedBytes; }
    // The mesh renderers whose world matrix the last update() read: those
    // whose entity moved, or that are new or changed.
    uint32_t matricesRead() const noexcept { return m_matricesRead; }
    // The phases' draw lists the last render() built and sorted; the others
    // were reused from the frame before.
    uint32_t drawListsBuilt() const noexcept { return m_drawLists.built(); }
    // Whether the composition pipelines were bound in the last render().
    bool composedLastFrame() const noexcept { return m_composedLastFrame; }

protected:
    using EntityBlocks = Render::ForwardRecords::EntityBlocks;
    using PhasePipeline = Render::ForwardRecords::PhasePipeline;
    using Record = Render::ForwardRecords::Record;

    // The camera and lights sets of one pipeline layout.
    struct LayoutBindGroups {
        struct Set {
            uint32_t set = 0;
            std::array<TarnGpu::BindGroup, kFrameSlots> bindGroups;
        };
        std::vector<Set> sets;
    };

    struct TargetResources {
        RenderTarget* target = nullptr;
        uint32_t samples = 1;
        TarnGpu::Texture msaaColor;
        TarnGpu::TextureView msaaColorView;
        TarnGpu::Texture depth;
        TarnGpu::TextureView depthView;
    };

    // Steps 1 to 3 of a frame: uploads, the scene pass and the phases' draws.
    // Returns the recorder with the scene pass still open.
    // `composeAfter`: the scene image is sampled by the composition next,
    // else it is presented as it is. False when there is no scene target.
    bool beginFrame(TarnGpu::CommandRecorder& recorder, uint32_t frameSlot, bool composeAfter,
                    TarnGpu::RenderPassCommandRecorder& scenePass);
    // Whether this frame's render() would compose.
    bool willCompose() const;
    // Finishes `recorder` and submits it; the slot's render-complete semaphore.
    TarnGpu::Handle<TarnGpu::GpuSemaphore_t>
    submitFrame(TarnGpu::CommandRecorder& recorder, uint32_t frameSlot,
                const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
                const TarnGpu::Handle<TarnGpu::Fence_t>& fence);
    // Starts the render timer and a command recorder on the graphics queue.
    TarnGpu::CommandRecorder startFrame();

private:
    Record* findRecord(Render::ObjectId meshRenderer);
    std::optional<Record> removeRecord(Render::ObjectId meshRenderer);
    // What the record keeps of the mesh renderer, read again from it.
    void refreshRecord(Record& record, const MeshRenderer& meshRenderer);
    void releaseRecordResources(Record& record);
    void prepareDraws();
    void preparePipelines(Record& record, const RenderTarget& sceneTarget);
    void buildEntityBindGroups(Record& record, const Render::Pipeline& pipeline,
                               const ShaderProgram& program);
    void ensureLayoutBindGroups(const Render::Pipeline& pipeline, const ShaderProgram& program);
    // The phase's records that have a pipeline for it, in its draw order.
    void buildDrawList(uint32_t phaseIndex, std::vector<Render::DrawItem>& items);
    void drawPhase(TarnGpu::RenderPassCommandRecorder& pass, uint32_t phaseIndex, uint32_t frameSlot,
                   const RenderTarget& sceneTarget);
    void recordComposition(TarnGpu::CommandRecorder& recorder, uint32_t frameSlot);
    void releasePipeline(Render::Pipeline&& pipeline);
    TargetResources* targetResources(const RenderTarget* target);
    void releaseTargetResources(TargetResources& resources);

    Render::ForwardRecords m_records;
    std::unique_ptr<EntityBlocks> m_entityBlocks;
    Render::TransformTracker m_transforms;
    uint32_t m_matricesRead = 0;
    Render::PipelineCache<Render::Pipeline> m_pipelineCache;
    std::unordered_map<TarnGpu::Handle<TarnGpu::PipelineLayout_t>, LayoutBindGroups> m_layoutBindGroups;
    // The distinct pipelines the records drew with when they were last
    // walked, kept alive in the cache every frame.
    std::vector<PhasePipeline> m_usedPipelines;
    // A record was added, removed or marked dirty since the records were
    // last walked for their pipelines.
    bool m_recordsChanged = true;

    Render::FrameUniforms m_frameUniforms;
    uint64_t m_uploadedBytes = 0;

    std::vector<TargetResources> m_targets;

    Render::StereoComposition m_composition;

    Render::MaterialBindGroupBuilder m_materialBindGroups;

    std::array<TarnGpu::CommandBuffer, kFrameSlots> m_commandBuffers;
    std::vector<AbstractOverlay*> m_createdOverlays;
    bool m_firstUpdate = true;
    // The phases or the sampling changed since the memberships and
    // pipelines were last worked out.
    bool m_membershipStale = false;
    bool m_composedLastFrame = false;
    uint32_t m_drawCount = 0;
    TarnBindings::ConnectionHandle m_phasesConnection;
    TarnBindings::ConnectionHandle m_samplesConnection;
    TarnBindings::ConnectionHandle m_sampleShadingConnection;

    // Reused every frame so that a steady frame allocates nothing.
    Render::DrawLists m_drawLists;
    std::vector<uint32_t> m_dynamicOffset = std::vector<uint32_t>(1, 0);
    std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>> m_signalList;
    TarnGpu::RenderPassCommandRecorderOptions m_scenePassOptions;
    TarnGpu::RenderPassCommandRecorderOptions m_compositionPassOptions;
    TarnGpu::SubmitOptions m_submit;
    // The frame's barriers, built once.
    struct Barriers {
        Barriers();
        // Copies into the buffers both frame slots share wait for the
        // previous frame's reads.
        TarnGpu::MemoryBarrierOptions uploadsAfterReads;
        TarnGpu::MemoryBarrierOptions uploadsBeforeReads;
        TarnGpu::MemoryBarrierOptions transfersBeforeDrawing;
    } m_barriers;

    Render::FrameStatisticsRing m_statistics;
    std::chrono::nanoseconds m_updateDuration{0};
    std::chrono::steady_clock::time_point m_renderStart;
    std::chrono::nanoseconds m_renderDuration{0};
};

} // namespace Aurel
