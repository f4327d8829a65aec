/*
 * Turns the SPIR-V words of a program's stages into descriptor-set layouts, push-constant ranges
 * and vertex inputs. A change of a connected property runs reload, which rebuilds everything
 * through updateShaderInfo and then emits shaderInfoChanged; calling updateShaderInfo directly
 * rebuilds without that signal. The words come from the subclass's loadShader, which writes into
 * stage slots that have just been emptied.
 */
#include "Aurel/scene/shader_program.h"

#include "Aurel/formats/descriptor_set_merge.h"
#include "Aurel/formats/vertex_format_check.h"
#include "TarnFoundation/logging.h"

#include <spdlog/spdlog.h>

namespace Aurel {

// Only connects the path properties; nothing is loaded here, because loadShader is pure virtual
// until the subclass is constructed.
ShaderProgram::ShaderProgram()
    : m_logger(TarnFoundation::createLogger("shader program")) {
    reloadOnChange(vertexShader);
    reloadOnChange(tessellationControlShader);
    reloadOnChange(tessellationEvaluationShader);
    reloadOnChange(geometryShader);
    reloadOnChange(fragmentShader);
    reloadOnChange(computeShader);
}

ShaderProgram::~ShaderProgram() {
    // The subclass part is already destroyed at this point, so listeners may use only what
    // ShaderProgram itself holds.
    destroyed.emit(this);
}

const TarnBindings::Property<std::string>& ShaderProgram::pathProperty(ShaderStage stage) const {
    switch (stage) {
    case ShaderStage::Vertex:
        return vertexShader;
    case ShaderStage::TessellationControl:
        return tessellationControlShader;
    case ShaderStage::TessellationEvaluation:
        return tessellationEvaluationShader;
    case ShaderStage::Geometry:
        return geometryShader;
    case ShaderStage::Fragment:
        return fragmentShader;
    case ShaderStage::Compute:
        break;
    }
    return computeShader;
}

void ShaderProgram::reload() {
    updateShaderInfo();
    shaderInfoChanged.emit(this);
}

void ShaderProgram::updateShaderInfo() {
    m_descriptorSetLayouts.clear();
    m_pushConstantRanges.clear();
    m_vertexAttributes.clear();
    // A loader may skip a stage that has no source, so the slots must be emptied first or the
    // words of an earlier load would survive.
    for (auto& code : m_code)
        code.clear();

    if (!loadShader())
        return;

    std::vector<ShaderDescriptorSet> sets;
    const auto introspect = [&](ShaderStage stage) {
        const std::vector<uint32_t>& stageCode = code(stage);
        if (stageCode.empty())
            return;
        const bool withInputs = stage == ShaderStage::Vertex;
        std::optional<ShaderModuleInfo> info = introspectShaderModule(stageCode, withInputs);
        // A stage that yields no information is passed over, and the remaining stages still
        // contribute theirs.
        if (!info)
            return;
        for (auto& set : info->descriptorSets)
            sets.push_back(std::move(set));
        // Ranges are appended stage by stage without merging, so two stages that declare the same
        // range leave two entries.
        m_pushConstantRanges.insert(m_pushConstantRanges.end(), info->pushConstantRanges.begin(),
                                    info->pushConstantRanges.end());
        if (withInputs)
            m_vertexAttributes = std::move(info->inputVariables);
    };
    // A compute program has no other stage worth reading.
    if (code(ShaderStage::Compute).empty()) {
        for (ShaderStage stage :
             {ShaderStage::Vertex, ShaderStage::Fragment, ShaderStage::TessellationControl,
              ShaderStage::TessellationEvaluation, ShaderStage::Geometry})
            introspect(stage);
    } else {
        introspect(ShaderStage::Compute);
    }

    MergedDescriptorSets merged = mergeDescriptorSets(std::move(sets));
    // Merge errors are only logged; the merged sets are stored all the same.
    for (const std::string& error : merged.errors)
        m_logger->critical("{}", error);
    m_descriptorSetLayouts = std::move(merged.sets);
}

bool ShaderProgram::isCompatibleWithVertexFormat(const TarnGpu::VertexOptions* vertexFormat) const {
    return Aurel::isCompatibleWithVertexFormat(m_vertexAttributes, vertexFormat);
}

void ShaderProgram::dump() const {
    m_logger->warn("Attributes:");
    for (const ShaderVertexInput& attribute : m_vertexAttributes)
        m_logger->warn("    Attribute (name: {}, location: {}, format: {})", attribute.name,
                       attribute.location, uint32_t(attribute.format));
}

} // namespace Aurel
