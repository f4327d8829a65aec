// OBJ files and their material library through the importer. The input is the
// OBJ text, then "\n#MTL\n" and the library the OBJ can name as "in.mtl".
#include "model_import_fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [model, library] = fuzz::split(input, "\n#MTL\n");
    fuzz::writeScratch("in.mtl", library);
    const std::vector<unsigned char> bytes(model.begin(), model.end());
    all::importModelBytes(bytes, "in.obj", fuzz::scratchFolder(), fuzz::smallLimits());
    return 0;
}
