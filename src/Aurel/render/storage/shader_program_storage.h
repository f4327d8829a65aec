#pragma once

#include "Aurel/render/storage/resource_storage.h"
#include "TarnGpu/bind_group_layout.h"
#include "TarnGpu/pipeline_layout_options.h"
#include "TarnGpu/shader_module.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Aurel {
class ShaderProgram;
}

namespace Aurel::Render {

// The GPU side of a shader program: a module per usable stage, a bind group
// layout per descriptor set (sets the program leaves out get empty layouts,
// so that the list can be indexed by set number) and the push-constant ranges.
struct ShaderProgramResource {
    struct Stage {
        TarnGpu::ShaderStageFlagBits stage;
        TarnGpu::ShaderModule module;
    };

    std::vector<Stage> stages;
    std::vector<TarnGpu::BindGroupLayout> bindGroupLayouts; // by set number
    std::vector<TarnGpu::PushConstantRange> pushConstantRanges;
    // Changes whenever the resource is rebuilt: caches of objects made from
    // it (pipeline layouts) hold it weakly and drop what expired.
    std::shared_ptr<const uint64_t> identity;

    // Graphics programs need a vertex and a fragment stage.
    bool isDrawable() const;
};

// Shader modules and layouts for every program of the scene. Stages whose code
// is missing or is not SPIR-V the introspection can read get no module (the
// introspection has logged why); a program without a vertex or fragment
// module cannot be drawn with, which createPipeline reports.
class ShaderProgramStorage : public ResourceStorage<ShaderProgram, ShaderProgramResource> {
public:
    explicit ShaderProgramStorage(Renderer& renderer);
    ~ShaderProgramStorage();

    void add(ShaderProgram* program);
    // Rebuilds in place: the resource keeps its address.
    void update(ShaderProgram* program);
    void remove(const ShaderProgram* program);
    void releaseAll();

private:
    void build(const ShaderProgram& program, ShaderProgramResource& resource);
    void release(ShaderProgramResource& resource);

    std::shared_ptr<spdlog::logger> m_logger;
};

} // namespace Aurel::Render
