/*
 * Feeds the stage slots from word vectors held in properties. A change to one of them runs the
 * inherited reload, which copies all six again, so replacing several stages one after another
 * rebuilds the program each time and passes through mixes of old and new stages.
 */
#include "Aurel/scene/spirv_source_shader_program.h"

namespace Aurel {

SpirVSourceShaderProgram::SpirVSourceShaderProgram() {
    reloadOnChange(vertexShaderCode);
    reloadOnChange(tessellationControlShaderCode);
    reloadOnChange(tessellationEvaluationShaderCode);
    reloadOnChange(geometryShaderCode);
    reloadOnChange(fragmentShaderCode);
    reloadOnChange(computeShaderCode);
}

SpirVSourceShaderProgram::~SpirVSourceShaderProgram() = default;

bool SpirVSourceShaderProgram::loadShader() {
    code(ShaderStage::Vertex) = vertexShaderCode.get();
    code(ShaderStage::TessellationControl) = tessellationControlShaderCode.get();
    code(ShaderStage::TessellationEvaluation) = tessellationEvaluationShaderCode.get();
    code(ShaderStage::Geometry) = geometryShaderCode.get();
    code(ShaderStage::Fragment) = fragmentShaderCode.get();
    code(ShaderStage::Compute) = computeShaderCode.get();
    return true;
}

} // namespace Aurel
