#pragma once

#include "TarnGpu/graphics_pipeline.h"
#include "TarnGpu/handle.h"

#include <vector>

namespace Aurel::Render {

// A graphics pipeline made by RenderAlgorithm::createPipeline. It owns the
// pipeline; the layout and the bind group layouts (in set order) belong to
// the algorithm's layout cache and to the program's resource, and live while
// the program's resource does. Invalid when the program cannot be drawn with.
struct Pipeline {
    TarnGpu::GraphicsPipeline pipeline;
    TarnGpu::Handle<TarnGpu::PipelineLayout_t> layout;
    std::vector<TarnGpu::Handle<TarnGpu::BindGroupLayout_t>> bindGroupLayouts;

    bool isValid() const noexcept { return pipeline.isValid(); }
};

} // namespace Aurel::Render
