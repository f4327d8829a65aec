// The formats the importer reads through assimp. The first byte picks the
// format (as the file's suffix would), the rest is the file.
#include "model_import_fuzz_support.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::array<const char*, 6> kNames{"in.fbx", "in.ply", "in.stl",
                                                       "in.3mf", "in.dae", "in.3ds"};
    if (size == 0)
        return 0;
    const std::vector<unsigned char> bytes(data + 1, data + size);
    all::importModelBytes(bytes, kNames[data[0] % kNames.size()], fuzz::scratchFolder(), fuzz::smallLimits());
    return 0;
}
