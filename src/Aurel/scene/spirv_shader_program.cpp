#include "Aurel/scene/spirv_shader_program.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <spdlog/spdlog.h>

namespace Aurel {

namespace {

// Whole 32-bit words of the file in the machine's byte order (SPIR-V's magic
// number tells a reader which order was meant); a trailing partial word is
// not SPIR-V and is dropped.
bool readWords(const std::string& path, std::vector<uint32_t>& words) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    words.resize(bytes.size() / sizeof(uint32_t));
    std::memcpy(words.data(), bytes.data(), words.size() * sizeof(uint32_t));
    return true;
}

} // namespace

SpirVShaderProgram::~SpirVShaderProgram() = default;

bool SpirVShaderProgram::loadShader() {
    for (ShaderStage stage :
         {ShaderStage::Vertex, ShaderStage::Fragment, ShaderStage::TessellationControl,
          ShaderStage::TessellationEvaluation, ShaderStage::Geometry, ShaderStage::Compute}) {
        const std::string& path = pathProperty(stage).get();
        if (path.empty())
            continue;
        if (!readWords(path, code(stage))) {
            code(stage).clear();
            logger()->warn("Failed to open shader file {}", path);
        }
    }
    return true;
}

} // namespace Aurel
