#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace TarnGpu {
struct VertexOptions;
}

namespace Aurel {
class ShaderProgram;
struct RenderStateSet;
} // namespace Aurel

namespace Aurel::Render {

// Names a graphics pipeline by everything it is built from, folded into 64
// bits. Two requests with the same value share a pipeline; at 64 bits a
// collision between the few hundred pipelines of a scene is not a concern.
struct PipelineKey {
    uint64_t value = 0;

    friend bool operator==(const PipelineKey&, const PipelineKey&) = default;
};

// The key of the pipeline that draws `vertexFormat` (null: a mesh without
// vertex inputs) with `program`, the present parts of `states` (null: none)
// and `viewCount` views. The program counts with its stage paths, its code,
// its descriptor-set layouts and its push-constant ranges: programs given as
// code rather than files have no paths to tell them apart.
PipelineKey pipelineKey(const TarnGpu::VertexOptions* vertexFormat, const ShaderProgram& program,
                        const RenderStateSet* states, uint32_t viewCount) noexcept;

} // namespace Aurel::Render

template <>
struct std::hash<Aurel::Render::PipelineKey> {
    // The key is already a well mixed hash.
    std::size_t operator()(const Aurel::Render::PipelineKey& key) const noexcept { return key.value; }
};
