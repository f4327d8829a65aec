#pragma once

#include "TarnGpu/bind_group_layout_options.h"
#include "TarnGpu/gpu_core.h"
#include "TarnGpu/pipeline_layout_options.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the engine learns from a SPIR-V module: its descriptor sets with block
// layouts, push-constant ranges and vertex inputs. The SPIR-V parser behind it
// stays inside shader_introspection.cpp.
namespace Aurel {

// What a uniform block holds, told by the ending of its type name. Entity
// blocks are bound with a dynamic offset (one block per drawn entity).
enum class UniformBlockKind : uint32_t {
    Plain = 0,
    Camera = 1,
    Entity = 2,
    Material = 3,
    Lights = 4,
};

UniformBlockKind uniformBlockKind(std::string_view typeName);

// A block or one of its members: offsets are relative to the enclosing block.
struct BlockLayout {
    std::string name;
    std::string typeName;
    uint32_t offset = 0;
    uint32_t size = 0;
    std::vector<BlockLayout> members;
};

struct ShaderResourceBinding {
    uint32_t binding = 0;
    uint32_t count = 1; // product of all array dimensions; 0 for a runtime-sized array
    TarnGpu::ResourceBindingType type = TarnGpu::ResourceBindingType::UniformBuffer;
    TarnGpu::ShaderStageFlags stages;
    std::string name;
    UniformBlockKind blockKind = UniformBlockKind::Plain;
    BlockLayout block; // empty for images and samplers
};

struct ShaderDescriptorSet {
    uint32_t set = 0;
    std::vector<ShaderResourceBinding> bindings;
};

struct ShaderVertexInput {
    std::string name;
    uint32_t location = 0;
    TarnGpu::Format format = TarnGpu::Format::UNDEFINED;
    // The HLSL semantic ("POSITION") when the compiler kept it; empty otherwise.
    std::string semantic;
};

struct ShaderModuleInfo {
    TarnGpu::ShaderStageFlags stage;
    std::vector<ShaderDescriptorSet> descriptorSets; // in ascending set order
    std::vector<TarnGpu::PushConstantRange> pushConstantRanges;
    std::vector<ShaderVertexInput> inputVariables;
};

// Reads one SPIR-V module. The stage is the one its entry point declares.
// Input variables are read only with `withInputVariables`; built-in inputs
// (gl_VertexIndex and the like) are no vertex attributes and are left out.
// Code that is not valid SPIR-V or that the parser rejects logs the warning
// "Shader Module Introspection Failed: {}" on the "shader program" logger and
// gives nothing; a part that cannot be read logs a critical line and stays
// empty. Never throws.
std::optional<ShaderModuleInfo> introspectShaderModule(std::span<const uint32_t> code,
                                                       bool withInputVariables);

} // namespace Aurel
