/*
 * Holds what render algorithms share: the negotiated sample count, the null program, two
 * semaphores per frame slot and a cache of pipeline layouts. initialize() needs the renderer set
 * beforehand, since it creates the semaphores and reads the device limits through it.
 * createPipeline() then merges a program's resource, the optional state overrides and the sample
 * properties into one pipeline, taking its layout from the cache. Cache entries watch their
 * program resource through a weak pointer and are swept once it has expired. Layouts leave through
 * the renderer's deferred deleter while a renderer is set.
 */
#include "Aurel/render/render_algorithm.h"

#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/render/builtin_shaders.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/renderer.h"
#include "Aurel/render/targets/swapchain_render_target.h"
#include "Aurel/scene/shader_program.h"
#include "Aurel/scene/spirv_source_shader_program.h"
#include "TarnFoundation/logging.h"

#include <spdlog/spdlog.h>

namespace Aurel {

namespace {

// The order matters: negotiateSampleCount() returns the first match, which is the largest only
// because the list descends. One sample is absent because that request returns before the list is
// read.
constexpr std::array kSampleCountsDescending{
    RenderAlgorithm::SamplesCount::Samples64, RenderAlgorithm::SamplesCount::Samples32,
    RenderAlgorithm::SamplesCount::Samples16, RenderAlgorithm::SamplesCount::Samples8,
    RenderAlgorithm::SamplesCount::Samples4,  RenderAlgorithm::SamplesCount::Samples2,
};

// Vulkan's sample-count bits are the counts themselves.
bool supports(uint32_t supported, RenderAlgorithm::SamplesCount count) {
    return (supported & uint32_t(count)) != 0;
}

} // namespace

RenderAlgorithm::SamplesCount negotiateSampleCount(RenderAlgorithm::SamplesCount requested,
                                                   uint32_t supported) {
    if (requested == RenderAlgorithm::SamplesCount::Samples1)
        return requested;
    // With 8 requested and support for 1 and 4 (mask 5), 64 to 16 are above the request, 8 is not
    // in the mask, and 4 is returned.
    for (RenderAlgorithm::SamplesCount count : kSampleCountsDescending)
        if (uint32_t(count) <= uint32_t(requested) && supports(supported, count))
            return count;
    return requested;
}

RenderAlgorithm::RenderAlgorithm()
    : m_logger(TarnFoundation::createLogger("render algorithm", spdlog::level::debug))
    , m_timingsLogger(TarnFoundation::createLogger("render algorithm - timings", spdlog::level::debug)) {
    setObjectName("Render Algorithm");
    // Without a renderer there are no limits to check, so each count is accepted for now and
    // negotiateSamples() settles it during initialize(). Afterwards an unsupported count is put
    // back to the last accepted one, not lowered to the nearest supported one.
    m_samplesGuard = samples.valueChanged.connect([this](const SamplesCount& count) {
        if (m_restoringSamples || !m_renderer) {
            m_acceptedSamples = count;
            return;
        }
        if (supports(m_renderer->adapter().properties().limits.framebufferColorSampleCounts, count)) {
            m_acceptedSamples = count;
            return;
        }
        m_logger->warn("The device cannot render with {} samples; keeping {}", uint32_t(count),
                       uint32_t(m_acceptedSamples));
        // Setting the property inside its own change handler runs the handler again; the flag
        // sends that nested call to the accepting branch, so the restored value is not checked a
        // second time.
        m_restoringSamples = true;
        samples.set(m_acceptedSamples);
        m_restoringSamples = false;
    });
}

// Both handlers capture this. The null program belongs to the scene and may outlive the algorithm,
// so its connection has to be cut here.
RenderAlgorithm::~RenderAlgorithm() {
    m_samplesGuard.disconnect();
    m_nullProgramConnection.disconnect();
    releaseLayoutCache();
}

void RenderAlgorithm::onSceneRootSet() {
    Entity* root = m_renderer && m_renderer->aspect() && m_renderer->aspect()->engine()
                       ? m_renderer->aspect()->engine()->rootEntity()
                       : nullptr;
    if (!root)
        return;
    auto program = std::make_unique<SpirVSourceShaderProgram>();
    program->setObjectName("Forward Algorithm Null Shader");
    program->vertexShaderCode.set(Render::builtinShaderCode("shaders/null.vert.spv"));
    program->fragmentShaderCode.set(Render::builtinShaderCode("shaders/null.frag.spv"));
    // The scene owns it; the pointer goes when the program does.
    m_nullProgramConnection.disconnect();
    // Clears the raw pointer if the scene destroys the program first. The comparison keeps a
    // different current program from being forgotten.
    m_nullProgramConnection = program->destroyed.connect([this](ShaderProgram* gone) {
        if (m_nullShaderProgram == gone)
            m_nullShaderProgram = nullptr;
    });
    m_nullShaderProgram = root->addChild(std::move(program));
}

void RenderAlgorithm::releaseSceneResources() {
    // The member is emptied before the program is destroyed, so the destroyed handler finds no
    // match and nothing can read a dangling pointer meanwhile.
    ShaderProgram* program = std::exchange(m_nullShaderProgram, nullptr);
    // Made for this algorithm: it leaves the scene with it.
    if (program && program->parent())
        program->parent()->takeChild(program).reset();
}

void RenderAlgorithm::createFrameResources() {
    TarnGpu::Device& device = m_renderer->device();
    for (auto& semaphores : m_semaphores)
        for (auto& semaphore : semaphores)
            semaphore = device.createGpuSemaphore();
    // New semaphores have no signal pending, so bits left from earlier ones would be wrong.
    m_semaphoresUsed = 0;
}

void RenderAlgorithm::releaseFrameResources() {
    // The semaphores are dropped on the spot, while the cached layouts go through the deferred
    // deleter. The device must therefore have finished with the semaphores before this is called.
    for (auto& semaphores : m_semaphores)
        for (auto& semaphore : semaphores)
            semaphore = {};
    m_semaphoresUsed = 0;
    releaseLayoutCache();
}

void RenderAlgorithm::initialize() {
    createFrameResources();
    negotiateSamples();
    onAttached();
    // Mesh renderers already known to the renderer are announced now, after onAttached() has given
    // the subclass a chance to set itself up.
    for (MeshRenderer* meshRenderer : m_renderer->meshRenderers())
        onMeshRendererAdded(meshRenderer);
}

void RenderAlgorithm::negotiateSamples() {
    const uint32_t supported = m_renderer->adapter().properties().limits.framebufferColorSampleCounts;
    const SamplesCount negotiated = negotiateSampleCount(samples.get(), supported);
    // Stored even when the request stands, so that a later refused change falls back to this
    // count.
    m_acceptedSamples = negotiated;
    if (negotiated != samples.get()) {
        m_restoringSamples = true;
        samples.set(negotiated);
        m_restoringSamples = false;
    }
}

TarnGpu::Handle<TarnGpu::GpuSemaphore_t> RenderAlgorithm::renderCompleteSemaphore(uint32_t frameSlot) const {
    // The image's own semaphore can serve only a single swapchain. With none or several acquired,
    // or when that semaphore is invalid, the slot's semaphore 0 is used.
    if (m_renderer && m_renderer->acquiredSwapchains().size() == 1) {
        const SwapchainRenderTarget* target = m_renderer->acquiredSwapchains().front();
        if (const auto semaphore = target->renderComplete(target->currentImageIndex()); semaphore.isValid())
            return semaphore;
    }
    return frameSemaphore(frameSlot, 0).handle();
}

void RenderAlgorithm::releaseUnusedPipelineLayouts() {
    for (auto it = m_layoutCache.begin(); it != m_layoutCache.end();) {
        if (it->second.program.expired()) {
            // Announced while the layout still exists, because the handle is read from it and the
            // subclass may use it as a key. Only then is the layout moved out and the entry
            // erased.
            onPipelineLayoutReleased(it->second.layout.handle());
            if (m_renderer)
                m_renderer->resourceDeleter().deleteLater(std::move(it->second.layout));
            it = m_layoutCache.erase(it);
        } else {
            ++it;
        }
    }
}

void RenderAlgorithm::releaseLayoutCache() {
    // Empties the whole cache, living programs included, without calling
    // onPipelineLayoutReleased().
    for (auto& [identity, cached] : m_layoutCache)
        if (m_renderer)
            m_renderer->resourceDeleter().deleteLater(std::move(cached.layout));
    m_layoutCache.clear();
}

Render::Pipeline RenderAlgorithm::createPipeline(const TarnGpu::VertexOptions* vertexFormat,
                                                 const ShaderProgram* program,
                                                 const RenderStateSet* renderStates, uint32_t viewCount) {
    Render::Pipeline result;
    if (!m_renderer || !program)
        return result;

    // A mismatch only produces the log output; control goes on to build the pipeline.
    if (!program->isCompatibleWithVertexFormat(vertexFormat)) {
        m_logger->critical("Incompatible mesh vertex format and shaderProgram");
        m_logger->warn("VertexFormat:");
        m_logger->warn("    VertexAttributes:");
        if (vertexFormat) {
            for (const TarnGpu::VertexAttribute& attribute : vertexFormat->attributes)
                m_logger->warn("        VertexAttribute (location: {}, binding: {}, format: {}, offset: {})",
                               attribute.location, attribute.binding, uint32_t(attribute.format),
                               attribute.offset);
        }
        m_logger->warn("    VertexBufferLayouts:");
        if (vertexFormat) {
            for (const TarnGpu::VertexBufferLayout& layout : vertexFormat->buffers)
                m_logger->warn("        Binding (binding: {}, stride: {}, rate: {})", layout.binding,
                               layout.stride, uint32_t(layout.inputRate));
        }
        program->dump();
    }

    const Render::ShaderProgramResource* resource = m_renderer->shaderPrograms().find(program);
    if (!resource || !resource->isDrawable()) {
        m_logger->warn("Shader program {} has no usable vertex and fragment stage; nothing is drawn with it",
                       program->objectName());
        return result;
    }

    TarnGpu::GraphicsPipelineOptions options;
    options.label = program->objectName();
    options.primitive = renderStates && renderStates->primitive
                            ? *renderStates->primitive
                            : TarnGpu::PrimitiveOptions{.cullMode = TarnGpu::CullModeFlagBits::None};
    // A multisample override replaces both sample properties, including the negotiated count.
    if (renderStates && renderStates->multisample) {
        options.multisample = *renderStates->multisample;
    } else {
        options.multisample.samples = TarnGpu::SampleCountFlagBits(uint32_t(samples.get()));
        options.multisample.sampleShadingEnabled = sampleShading.get();
    }
    // Comes after both branches so that it also switches off sample shading requested by an
    // override.
    if (!m_renderer->adapter().features().sampleRateShading)
        options.multisample.sampleShadingEnabled = false;
    if (renderStates && renderStates->depthStencil)
        options.depthStencil = *renderStates->depthStencil;
    if (renderStates && renderStates->colorTargets)
        options.renderTargets = *renderStates->colorTargets;

    // The layout is shared by every pipeline of the program's resource.
    releaseUnusedPipelineLayouts();
    // Expired entries were swept just before, so a hit belongs to a resource that is still alive.
    auto cached = m_layoutCache.find(*resource->identity);
    if (cached == m_layoutCache.end()) {
        TarnGpu::PipelineLayoutOptions layoutOptions{.label = program->objectName()};
        for (const TarnGpu::BindGroupLayout& layout : resource->bindGroupLayouts)
            layoutOptions.bindGroupLayouts.push_back(layout.handle());
        layoutOptions.pushConstantRanges = resource->pushConstantRanges;
        cached = m_layoutCache
                     .emplace(*resource->identity,
                              CachedLayout{resource->identity,
                                           m_renderer->device().createPipelineLayout(layoutOptions)})
                     .first;
    }
    options.layout = cached->second.layout.handle();

    for (const auto& stage : resource->stages)
        options.shaderStages.push_back({.shaderModule = stage.module.handle(), .stage = stage.stage});
    // Without a vertex format, options.vertex keeps its defaults.
    if (vertexFormat)
        options.vertex = *vertexFormat;
    options.viewCount = viewCount;

    result.pipeline = m_renderer->device().createGraphicsPipeline(options);
    // Only a handle: the cache keeps ownership, so the result must not be used after its layout is
    // released.
    result.layout = options.layout;
    for (const TarnGpu::BindGroupLayout& layout : resource->bindGroupLayouts)
        result.bindGroupLayouts.push_back(layout.handle());
    return result;
}

} // namespace Aurel
