// The formats the importer reads through assimp, read here in this process
// as the reader program reads them, and checked as the importer checks them.
// The first byte picks the format (as the file's suffix would), the rest is
// the file.
#include "model_import/assimp_reader.h"
#include "model_import/import_context.h"
#include "model_import/scene_validation.h"
#include "model_import_fuzz_support.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::array<const char*, 6> kSuffixes{"fbx", "ply", "stl", "3mf", "dae", "3ds"};
    if (size == 0)
        return 0;
    const std::vector<unsigned char> bytes(data + 1, data + size);
    const all::ImportOptions options = fuzz::smallLimits();
    all::ImportContext context(options, fuzz::scratchFolder());
    try {
        const all::ImportedScene scene =
            all::readWithAssimp(bytes, kSuffixes[data[0] % kSuffixes.size()], context);
        (void)all::validateImportedScene(scene, options.limits);
    } catch (const std::exception&) {
        // A refusal: what the reader program answers with.
    }
    return 0;
}
