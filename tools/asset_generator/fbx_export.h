// Conversion of the showroom to ASCII FBX through assimp's exporter.
#pragma once

#include <string>

namespace assetgen {

// Reads a self-contained glTF (buffers embedded as data uris) and returns the
// same scene as ASCII FBX, or an empty string with `error` set. The exporter's
// creation time stamps are replaced by a fixed date so the file is reproducible.
std::string gltfToFbxAscii(const std::string& gltfJson, std::string& error);

} // namespace assetgen
