#pragma once

#include "Aurel/render/pipelines/pipeline.h"
#include "Aurel/render/targets/render_target_ref.h"
#include "Aurel/scene/render_state_set.h"
#include "TarnBindings/property.h"
#include "TarnFoundation/object.h"
#include "TarnGpu/gpu_semaphore.h"
#include "TarnGpu/pipeline_layout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace spdlog {
class logger;
}

namespace Aurel {

class MeshRenderer;
class Renderer;
class RenderTarget;
class ShaderProgram;
class SpirVSourceShaderProgram;

// How a frame is recorded and submitted. The renderer calls the operations
// below; a subclass decides what is drawn and how.
class RenderAlgorithm : public TarnFoundation::Object {
public:
    static constexpr uint32_t kFrameSlots = 2;

    enum class SamplesCount : uint32_t {
        Samples1 = 1,
        Samples2 = 2,
        Samples4 = 4,
        Samples8 = 8,
        Samples16 = 16,
        Samples32 = 32,
        Samples64 = 64,
    };

    RenderAlgorithm();
    ~RenderAlgorithm() override;

    virtual void onAttached() {}
    virtual void onDetached() {}
    // Makes the null program, which stands in for materials without one.
    virtual void onSceneRootSet();
    // Forgets the null program (its scene owns it).
    virtual void releaseSceneResources();
    virtual void onRenderTargetChanged(RenderTarget* target) { (void)target; }
    virtual void onRenderTargetAboutToChange(RenderTarget* target) { (void)target; }
    virtual void onMeshRendererAdded(MeshRenderer* meshRenderer) { (void)meshRenderer; }
    virtual void onMeshRendererChanged(MeshRenderer* meshRenderer) { (void)meshRenderer; }
    // `meshRenderer` may already be destroyed: use it as a key only.
    virtual void onMeshRendererRemoved(MeshRenderer* meshRenderer) { (void)meshRenderer; }
    // A cached pipeline layout is about to go (its program's resource went):
    // whatever the algorithm built for it goes too.
    virtual void onPipelineLayoutReleased(TarnGpu::Handle<TarnGpu::PipelineLayout_t> layout) { (void)layout; }
    virtual bool canRender(uint32_t frameSlot) const = 0;
    virtual void update(uint32_t frameSlot) = 0;
    // Records and submits the frame of `frameSlot`: the submission waits on
    // `waitSemaphores`, signals the returned semaphore and then `fence`.
    virtual TarnGpu::Handle<TarnGpu::GpuSemaphore_t>
    render(uint32_t frameSlot, const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
           const TarnGpu::Handle<TarnGpu::Fence_t>& fence) = 0;
    virtual void afterRender(uint32_t frameSlot) = 0;
    // Two semaphores per frame slot.
    virtual void createFrameResources();
    virtual void releaseFrameResources();

    // Builds a pipeline for drawing meshes of `vertexFormat` with `program`;
    // `renderStates` (may be null) overrides the defaults. A program that
    // does not match the vertex format is logged in detail and used anyway;
    // one without a usable vertex and fragment stage gives an invalid pipeline.
    Render::Pipeline createPipeline(const TarnGpu::VertexOptions* vertexFormat, const ShaderProgram* program,
                                    const RenderStateSet* renderStates, uint32_t viewCount);

    // Called by the renderer when the algorithm is installed: frame
    // resources, sample negotiation, onAttached, then the mesh renderers.
    void initialize();

    Renderer* renderer() const noexcept { return m_renderer; }
    void setRenderer(Renderer* renderer) noexcept { m_renderer = renderer; }
    ShaderProgram* nullShaderProgram() const noexcept { return m_nullShaderProgram; }
    // Semaphore `index` (0 or 1) of `frameSlot`.
    const TarnGpu::GpuSemaphore& frameSemaphore(uint32_t frameSlot, uint32_t index) const {
        return m_semaphores[frameSlot % kFrameSlots][index % 2];
    }
    // What this frame's submission signals for its presentation: the
    // acquired image's own semaphore when one swapchain is presented,
    // otherwise semaphore 0 of the slot.
    TarnGpu::Handle<TarnGpu::GpuSemaphore_t> renderCompleteSemaphore(uint32_t frameSlot) const;
    // Bit i: a semaphore of slot i was signalled and not waited on yet.
    uint8_t semaphoresUsed() const noexcept { return m_semaphoresUsed; }
    void setSemaphoresUsed(uint8_t bits) noexcept { m_semaphoresUsed = bits; }
    size_t pipelineLayoutCacheSize() const noexcept { return m_layoutCache.size(); }
    // Hands the cached layouts of programs whose resources are gone to the
    // deferred deleter.
    void releaseUnusedPipelineLayouts();

    // The MSAA sample count: a count the device cannot render colour with is
    // refused once the algorithm is installed.
    TarnBindings::Property<SamplesCount> samples{SamplesCount::Samples1};
    // Shade every sample rather than every pixel when multisampling. Off by
    // default: it multiplies the fragment work by the sample count (the main
    // cost on software drivers) for little gain inside triangles. Needs the
    // device's sample-rate shading; without it the option does nothing.
    TarnBindings::Property<bool> sampleShading{false};
    TarnBindings::Property<std::vector<RenderTargetRef>> renderTargets;

protected:
    std::shared_ptr<spdlog::logger> m_logger;
    std::shared_ptr<spdlog::logger> m_timingsLogger;

private:
    struct CachedLayout {
        std::weak_ptr<const uint64_t> program; // the program resource's identity
        TarnGpu::PipelineLayout layout;
    };

    void negotiateSamples();
    void releaseLayoutCache();

    Renderer* m_renderer = nullptr;
    ShaderProgram* m_nullShaderProgram = nullptr;
    std::array<std::array<TarnGpu::GpuSemaphore, 2>, kFrameSlots> m_semaphores;
    uint8_t m_semaphoresUsed = 0;
    std::unordered_map<uint64_t, CachedLayout> m_layoutCache;
    TarnBindings::ConnectionHandle m_samplesGuard;
    TarnBindings::ConnectionHandle m_nullProgramConnection;
    SamplesCount m_acceptedSamples = SamplesCount::Samples1;
    bool m_restoringSamples = false;
};

// The sample count to use for `requested` when the device can render colour
// with the counts in `supported` (Vulkan's sample-count bits): the largest
// supported count not above the request, else the request unchanged.
RenderAlgorithm::SamplesCount negotiateSampleCount(RenderAlgorithm::SamplesCount requested,
                                                   uint32_t supported);

} // namespace Aurel
