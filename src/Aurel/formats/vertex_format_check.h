#pragma once

#include "Aurel/formats/shader_introspection.h"
#include "TarnGpu/graphics_pipeline_options.h"

#include <vector>

namespace Aurel {

// Whether a mesh with `vertexFormat` (null: the mesh has none) feeds every
// vertex input of a program: each input needs an attribute at its location
// with the same format ("gl_VertexIndex" needs none). A format mismatch is
// logged as a warning on the "shader program" logger.
bool isCompatibleWithVertexFormat(const std::vector<ShaderVertexInput>& vertexAttributes,
                                  const TarnGpu::VertexOptions* vertexFormat);

} // namespace Aurel
