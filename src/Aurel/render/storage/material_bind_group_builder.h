#pragma once

#include "Aurel/render/object_ids.h"
#include "Aurel/render/storage/material_bind_groups.h"
#include "TarnGpu/handle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace spdlog {
class logger;
}

namespace TarnGpu {
class CommandRecorder;
}

namespace Aurel {
class Renderer;
class ShaderProgram;
} // namespace Aurel

namespace Aurel::Render {

// Builds the bind groups of the materials' resources, per frame slot, and
// builds them again when a buffer, view or sampler they name was replaced or
// removed, or a binding left out for want of a GPU side may have got one.
// It keeps, by material id, the uniform-buffer bindings those bind groups
// hold, for the materials' uniform data generators.
class MaterialBindGroupBuilder {
public:
    static constexpr uint32_t kFrameSlots = 2;

    // `nullProgram` stands in for materials that name no program.
    void build(Renderer& renderer, const ShaderProgram* nullProgram, spdlog::logger& logger);
    // Copies what each generator gives into its binding's range of the
    // frame slot; the bytes copied.
    uint64_t recordUniformUploads(TarnGpu::CommandRecorder& recorder, Renderer& renderer, uint32_t frameSlot);
    void clear() { m_materialUniforms.clear(); }

private:
    struct MaterialUniform {
        uint32_t set = 0;
        uint32_t binding = 0;
        TarnGpu::Handle<TarnGpu::Buffer_t> buffer;
        std::array<uint64_t, kFrameSlots> offsets{};
        uint64_t range = 0;
    };
    struct MaterialUniforms {
        ObjectId material;
        std::vector<MaterialUniform> uniforms;
    };
    // By the index of the material's id.
    std::unordered_map<uint32_t, MaterialUniforms> m_materialUniforms;
    // Reused so that a steady frame allocates nothing.
    std::vector<MaterialBindGroupPlan> m_materialPlans;
    std::vector<std::byte> m_uploadScratch;
};

} // namespace Aurel::Render
