#pragma once

// Test-only: the SPIR-V of the test shaders compiled at build time.
#include "spirv_file.h"

#include <string>
#include <vector>

namespace aurel_test {

inline std::string testShaderPath(const std::string& name) {
    return std::string(AUREL_TEST_SHADER_DIR) + "/" + name + ".spv";
}

inline std::vector<uint32_t> testShader(const std::string& name) {
    return toWords(readBytes(testShaderPath(name)));
}

} // namespace aurel_test
