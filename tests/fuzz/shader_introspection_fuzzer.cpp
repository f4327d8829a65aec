// Arbitrary words through the SPIR-V introspection, with and without the
// vertex inputs.
#include "Aurel/formats/shader_introspection.h"
#include "fuzz_quiet_logging.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceEngineLoggers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint32_t> words(size / 4);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 4);
    Aurel::introspectShaderModule(words, size % 2 == 0);
    return 0;
}
