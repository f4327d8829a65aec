/*
 * Owns the GPU objects that put a CompositionPlan on the presentation target, and records its
 * draws. preparePipelines() has to come first, because sampleSceneImage() does nothing until the
 * bind group layout exists; both return early when nothing changed, so they can be called every
 * frame. draw() checks nothing itself and expects isReady() to hold. Objects that are replaced go
 * to the ResourceDeleter, since frames submitted earlier may still use them.
 */
#include "Aurel/stereo/stereo_composition.h"

#include "Aurel/render/builtin_shaders.h"
#include "Aurel/render/resource_deleter.h"
#include "TarnGpu/device.h"

#include <string>

namespace Aurel::Render {

namespace {

// CompositionConstants: the layer, the target's place on the screen, the variant.
constexpr TarnGpu::PushConstantRange kConstantsRange{.offset = 0,
                                                     .size = sizeof(CompositionConstants),
                                                     .shaderStages =
                                                         TarnGpu::ShaderStageFlagBits::FragmentBit};

// The built-in program of each CompositionPipeline, in its order.
constexpr std::array<const char*, kCompositionPipelineCount> kPrograms{
    "stereo-fsq", "anaglyph-fsq", "top-bottom-fsq", "row-interleaved-fsq", "anaglyph-dubois-fsq"};

} // namespace

void StereoComposition::preparePipelines(TarnGpu::Device& device, ResourceDeleter& deleter,
                                         TarnGpu::Format format) {
    // The first pipeline stands for all of them, as they are made and released together.
    if (m_pipelines[0].isValid() && m_format == format)
        return;
    for (auto& pipeline : m_pipelines)
        deleter.deleteLater(std::move(pipeline));
    // Layouts, sampler and shader modules do not depend on the target's format, so they are made
    // once and outlive a change of format; only the pipelines are made again.
    if (!m_bindGroupLayout.isValid()) {
        m_bindGroupLayout = device.createBindGroupLayout(
            {.label = "stereo composition",
             .bindings = {{.binding = 0,
                           .resourceType = TarnGpu::ResourceBindingType::CombinedImageSampler,
                           .shaderStages = TarnGpu::ShaderStageFlagBits::FragmentBit}}});
        m_layout = device.createPipelineLayout({.label = "stereo composition",
                                                .bindGroupLayouts = {m_bindGroupLayout.handle()},
                                                .pushConstantRanges = {kConstantsRange}});
        m_sampler = device.createSampler({.label = "stereo composition"});
        for (std::size_t i = 0; i < kPrograms.size(); ++i) {
            const std::string base = std::string("shaders/stereo/") + kPrograms[i];
            // Program i has its vertex module at 2 * i and its fragment module at 2 * i + 1: for i
            // = 1 these are 2 and 3. The pipeline loop below reads them by the same rule.
            m_modules[2 * i] = device.createShaderModule(builtinShaderCode(base + ".vert.spv"));
            m_modules[2 * i + 1] = device.createShaderModule(builtinShaderCode(base + ".frag.spv"));
        }
    }
    m_format = format;
    for (std::size_t i = 0; i < kPrograms.size(); ++i) {
        const std::string label = std::string(kPrograms[i]) + " composition";
        m_pipelines[i] = device.createGraphicsPipeline({
            .label = label,
            .shaderStages = {{.shaderModule = m_modules[2 * i].handle(),
                              .stage = TarnGpu::ShaderStageFlagBits::VertexBit},
                             {.shaderModule = m_modules[2 * i + 1].handle(),
                              .stage = TarnGpu::ShaderStageFlagBits::FragmentBit}},
            .layout = m_layout.handle(),
            .renderTargets = {{.format = m_format}},
            .primitive = {.cullMode = TarnGpu::CullModeFlagBits::None},
        });
    }
}

void StereoComposition::sampleSceneImage(TarnGpu::Device& device, ResourceDeleter& deleter,
                                         TarnGpu::Handle<TarnGpu::TextureView_t> sceneView) {
    if (!m_bindGroupLayout.isValid())
        return;
    // forgetSceneImage() empties m_composedView, so the next valid view differs from it and the
    // groups are made again. A swapchain's rotating views have the same effect.
    if (m_bindGroups[0].isValid() && sceneView == m_composedView)
        return;
    m_composedView = sceneView;
    // The scene target of the composition has two layers, so its view is a
    // 2D array, as the composition shaders sample it.
    for (auto& bindGroup : m_bindGroups) {
        // The old group is given up even when the new view is invalid; in that case none is made
        // in its place.
        deleter.deleteLater(std::move(bindGroup));
        if (!sceneView.isValid())
            continue;
        bindGroup = device.createBindGroup(
            {.label = "stereo composition",
             .layout = m_bindGroupLayout.handle(),
             .resources = {{.binding = 0,
                            .resource = {.type = TarnGpu::ResourceBindingType::CombinedImageSampler,
                                         .textureView = sceneView,
                                         .sampler = m_sampler.handle()}}}});
    }
}

bool StereoComposition::draw(TarnGpu::RenderPassCommandRecorder& pass, const CompositionPlan& plan,
                             uint32_t width, uint32_t height, uint32_t frameSlot) const {
    // Null at first, so the first step binds its pipeline and bind group. A second step with the
    // same pipeline, such as the right half of a side-by-side output, changes only viewport,
    // scissor and constants.
    const TarnGpu::GraphicsPipeline* bound = nullptr;
    for (const CompositionStep& step : plan.steps()) {
        pass.setViewport(step.viewport);
        pass.setScissor(step.scissor.extent.width != 0
                            ? step.scissor
                            : TarnGpu::Rect2D{.offset = {0, 0}, .extent = {width, height}});
        const TarnGpu::GraphicsPipeline* pipeline = &m_pipelines[uint32_t(step.pipeline)];
        if (pipeline != bound) {
            pass.setPipeline(pipeline->handle());
            pass.setBindGroup(0, m_bindGroups[frameSlot % kFrameSlots].handle(), m_layout.handle());
            bound = pipeline;
        }
        // Pushed for every step, since two steps of one plan differ in the layer they show.
        pass.pushConstant(kConstantsRange, &step.constants);
        pass.draw(TarnGpu::DrawCommand{.vertexCount = step.vertexCount});
    }
    return !plan.empty();
}

void StereoComposition::release(ResourceDeleter& deleter) {
    for (auto& pipeline : m_pipelines)
        deleter.deleteLater(std::move(pipeline));
    for (auto& bindGroup : m_bindGroups)
        deleter.deleteLater(std::move(bindGroup));
    for (auto& module : m_modules)
        deleter.deleteLater(std::move(module));
    deleter.deleteLater(std::move(m_sampler));
    deleter.deleteLater(std::move(m_layout));
    deleter.deleteLater(std::move(m_bindGroupLayout));
    // Reset together with the objects, so that a later preparePipelines() or sampleSceneImage()
    // does not take the old format or view for the current one.
    m_composedView = {};
    m_format = TarnGpu::Format::UNDEFINED;
}

} // namespace Aurel::Render
