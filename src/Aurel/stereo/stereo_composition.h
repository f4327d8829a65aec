#pragma once

#include "Aurel/stereo/composition_plan.h"
#include "TarnGpu/bind_group.h"
#include "TarnGpu/bind_group_layout.h"
#include "TarnGpu/graphics_pipeline.h"
#include "TarnGpu/pipeline_layout.h"
#include "TarnGpu/render_pass_command_recorder.h"
#include "TarnGpu/sampler.h"
#include "TarnGpu/shader_module.h"
#include "TarnGpu/texture_view.h"

#include <array>
#include <cstdint>

namespace TarnGpu {
class Device;
}

namespace Aurel::Render {

class ResourceDeleter;

// What composes both eyes' layers of the scene image onto the presentation
// target: one pipeline per composition program for the target's format,
// their layout and sampler, and per frame slot the bind group that samples
// the scene image.
class StereoComposition {
public:
    static constexpr uint32_t kFrameSlots = 2;

    // Whether the pipelines and the bind groups are there to compose with.
    bool isReady() const noexcept { return m_pipelines[0].isValid() && m_bindGroups[0].isValid(); }
    // Makes the pipelines for `format` unless they were made for it.
    void preparePipelines(TarnGpu::Device& device, ResourceDeleter& deleter, TarnGpu::Format format);
    // Has the bind groups sample `sceneView` unless they do already.
    void sampleSceneImage(TarnGpu::Device& device, ResourceDeleter& deleter,
                          TarnGpu::Handle<TarnGpu::TextureView_t> sceneView);
    // The scene image is being replaced: the bind groups are made again.
    void forgetSceneImage() noexcept { m_composedView = {}; }
    // Draws the steps of `plan` into `pass`; whether it drew any.
    bool draw(TarnGpu::RenderPassCommandRecorder& pass, const CompositionPlan& plan, uint32_t width,
              uint32_t height, uint32_t frameSlot) const;
    // Everything to deferred deletion.
    void release(ResourceDeleter& deleter);

private:
    TarnGpu::BindGroupLayout m_bindGroupLayout;
    TarnGpu::PipelineLayout m_layout;
    // Vertex and fragment module of each program, by CompositionPipeline.
    std::array<TarnGpu::ShaderModule, 2 * kCompositionPipelineCount> m_modules;
    std::array<TarnGpu::GraphicsPipeline, kCompositionPipelineCount> m_pipelines;
    TarnGpu::Format m_format = TarnGpu::Format::UNDEFINED;
    TarnGpu::Sampler m_sampler;
    std::array<TarnGpu::BindGroup, kFrameSlots> m_bindGroups;
    // The scene image the bind groups sample.
    TarnGpu::Handle<TarnGpu::TextureView_t> m_composedView;
};

} // namespace Aurel::Render
