#pragma once

#include "Aurel/formats/shader_introspection.h"
#include "TarnBindings/connection_handle.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"
#include "TarnGpu/graphics_pipeline_options.h"
#include "TarnGpu/pipeline_layout_options.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace Aurel {

// The stage slots of a program, in the order of Vulkan's stage bits.
enum class ShaderStage : uint32_t {
    Vertex = 0,
    TessellationControl = 1,
    TessellationEvaluation = 2,
    Geometry = 3,
    Fragment = 4,
    Compute = 5,
};
inline constexpr std::size_t kShaderStageCount = 6;

// The shader stages a material draws with, and what the engine learns from
// their SPIR-V: descriptor-set layouts, push-constant ranges and vertex inputs.
// All of it is rebuilt by updateShaderInfo whenever a stage changes; a stage
// that cannot be read or understood is logged and leaves the program with less
// information, never an exception.
class ShaderProgram : public TarnFoundation::Object {
public:
    ~ShaderProgram() override;

    // Reloads every stage and learns its interface again.
    void updateShaderInfo();

    // Whether a mesh with `vertexFormat` (null: none) feeds every vertex input.
    bool isCompatibleWithVertexFormat(const TarnGpu::VertexOptions* vertexFormat) const;

    // Logs the vertex attributes, for diagnosing a mismatched mesh.
    void dump() const;

    const std::vector<ShaderDescriptorSet>& descriptorSetLayouts() const noexcept {
        return m_descriptorSetLayouts;
    }
    const std::vector<TarnGpu::PushConstantRange>& pushConstantRanges() const noexcept {
        return m_pushConstantRanges;
    }
    const std::vector<ShaderVertexInput>& vertexAttributes() const noexcept { return m_vertexAttributes; }
    // Empty when the stage is absent.
    const std::vector<uint32_t>& shaderCode(ShaderStage stage) const noexcept {
        return m_code[std::size_t(stage)];
    }

    // Paths of the stages' SPIR-V files (empty: no file), in slot order.
    TarnBindings::Property<std::string> vertexShader;
    TarnBindings::Property<std::string> tessellationControlShader;
    TarnBindings::Property<std::string> tessellationEvaluationShader;
    TarnBindings::Property<std::string> geometryShader;
    TarnBindings::Property<std::string> fragmentShader;
    TarnBindings::Property<std::string> computeShader;

    TarnBindings::Signal<ShaderProgram*> shaderInfoChanged;
    // Emitted first thing in the destructor.
    TarnBindings::Signal<ShaderProgram*> destroyed;

protected:
    ShaderProgram();

    // Fills the stage slots; false stops updateShaderInfo.
    virtual bool loadShader() = 0;

    std::vector<uint32_t>& code(ShaderStage stage) noexcept { return m_code[std::size_t(stage)]; }
    const TarnBindings::Property<std::string>& pathProperty(ShaderStage stage) const;
    const std::shared_ptr<spdlog::logger>& logger() const noexcept { return m_logger; }

    // Runs updateShaderInfo and announces it whenever `property` changes.
    template <typename T>
    void reloadOnChange(TarnBindings::Property<T>& property) {
        property.valueChanged.connect([this](const T&) { reload(); });
    }

private:
    void reload();

    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<ShaderDescriptorSet> m_descriptorSetLayouts;
    std::vector<TarnGpu::PushConstantRange> m_pushConstantRanges;
    std::vector<ShaderVertexInput> m_vertexAttributes;
    std::array<std::vector<uint32_t>, kShaderStageCount> m_code;
};

} // namespace Aurel
