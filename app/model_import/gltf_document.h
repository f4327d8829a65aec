#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

namespace all {

// The checks of a glTF file that come before tinygltf reads it: the GLB
// container's chunks, the JSON's nesting, and the buffer views that tinygltf
// cuts images from without looking. Each throws ImportError.

struct GlbChunks {
    std::span<const unsigned char> json;
    std::span<const unsigned char> binary;
    std::uint32_t version = 0;
};

bool isGlb(std::span<const unsigned char> bytes);
// The chunks of a GLB file, each inside the file and inside the length its
// header declares.
GlbChunks glbChunks(std::span<const unsigned char> bytes);
// The document, refused when it is no JSON or nests deeper than tinygltf's
// recursive copy of extras can go.
nlohmann::json parseDocument(std::span<const unsigned char> json);
// Buffers and their views: every view inside its buffer, buffer 0 of a GLB
// file inside its binary chunk, every image's view one of the file's.
void checkDocument(const nlohmann::json& document, const GlbChunks* glb);

// Whether `bytes` hold a glTF 1.0 document (text or binary), which the glTF
// reader leaves to assimp. A binary one whose header promises more than the
// file holds is refused here.
bool isGltfVersion1(std::span<const unsigned char> bytes);

} // namespace all
