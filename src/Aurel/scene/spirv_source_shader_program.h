#pragma once

#include "Aurel/scene/shader_program.h"

#include <cstdint>
#include <vector>

namespace Aurel {

// A program whose stages are SPIR-V words held in properties, for shaders
// that come from memory rather than from files. Its path properties stay empty.
class SpirVSourceShaderProgram : public ShaderProgram {
public:
    SpirVSourceShaderProgram();
    ~SpirVSourceShaderProgram() override;

    // One per stage slot, in slot order; empty: stage absent.
    TarnBindings::Property<std::vector<uint32_t>> vertexShaderCode;
    TarnBindings::Property<std::vector<uint32_t>> tessellationControlShaderCode;
    TarnBindings::Property<std::vector<uint32_t>> tessellationEvaluationShaderCode;
    TarnBindings::Property<std::vector<uint32_t>> geometryShaderCode;
    TarnBindings::Property<std::vector<uint32_t>> fragmentShaderCode;
    TarnBindings::Property<std::vector<uint32_t>> computeShaderCode;

protected:
    bool loadShader() override;
};

} // namespace Aurel
