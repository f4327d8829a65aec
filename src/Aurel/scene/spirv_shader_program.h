#pragma once

#include "Aurel/scene/shader_program.h"

namespace Aurel {

// A program whose stages are SPIR-V files, read from the paths as given
// (relative paths against the working directory). A file that cannot be
// opened is logged and leaves its stage empty.
class SpirVShaderProgram : public ShaderProgram {
public:
    SpirVShaderProgram() = default;
    ~SpirVShaderProgram() override;

protected:
    bool loadShader() override;
};

} // namespace Aurel
