// glTF and GLB files through the importer (tinygltf, our checks, the image
// decoder). An input may carry a second file after "\n#BIN\n", which the
// document can name as "in.bin" (buffer or picture).
#include "model_import_fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [model, named] = fuzz::split(input, "\n#BIN\n");
    fuzz::writeScratch("in.bin", named);
    // A copy of exactly the model's size, so that the sanitizer sees any read past it.
    const std::vector<unsigned char> bytes(model.begin(), model.end());
    const bool binary = model.size() >= 4 && model.substr(0, 4) == "glTF";
    all::importModelBytes(bytes, binary ? "in.glb" : "in.gltf", fuzz::scratchFolder(), fuzz::smallLimits());
    return 0;
}
