#pragma once

#include "Aurel/core/function_ref.h"
#include "Aurel/formats/shader_introspection.h"
#include "TarnGpu/gpu_core.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Aurel {
class Buffer;
class Material;
class Texture;
} // namespace Aurel

namespace Aurel::Render {

// One resource a material binds: a uniform buffer range or a texture.
struct MaterialBinding {
    uint32_t binding = 0;
    TarnGpu::ResourceBindingType type = TarnGpu::ResourceBindingType::UniformBuffer;
    const Buffer* buffer = nullptr; // uniform buffers
    uint64_t offset = 0;
    uint64_t range = 0;
    const Texture* texture = nullptr; // combined image samplers
};

// The bind group of one descriptor set of the material's program.
struct MaterialBindGroupPlan {
    uint32_t set = 0;
    std::vector<MaterialBinding> bindings;
};

// Whether the renderer has built the GPU side of a buffer or texture; what it
// has not built cannot be bound yet.
struct MaterialResourceQuery {
    FunctionRef<bool(const Buffer&)> hasBuffer;
    FunctionRef<bool(const Texture&)> hasTexture;
};

// What `material` binds in frame slot `frameSlot`, for the descriptor sets
// `sets` of its program, in the program's set order. Only material and plain
// blocks are the material's; camera, entity and lights blocks are bound by
// the algorithm. A set with at least one such binding gets a bind group,
// made of the bindings the material provides:
// - a uniform buffer from the `uniformBuffers` entry of the same set and
//   binding, at the entry's offset plus the block's reflected offset (plus
//   the slot's copy for a buffer that keeps one per frame slot), as long as
//   the reflected block;
// - a combined image sampler from the `textures` entry of the same set and
//   binding, else the first entry of the same binding in any set;
// - nothing for any other descriptor type, a missing entry or one without a
//   GPU side.
// `plans` is replaced. Returns how many of the material's bindings got
// nothing: a draw must not read them.
uint32_t planMaterialBindGroups(std::span<const ShaderDescriptorSet> sets, const Material& material,
                                uint32_t frameSlot, const MaterialResourceQuery& resources,
                                std::vector<MaterialBindGroupPlan>& plans);

} // namespace Aurel::Render
