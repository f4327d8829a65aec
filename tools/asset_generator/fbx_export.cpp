#include "fbx_export.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <regex>

namespace assetgen {

std::string gltfToFbxAscii(const std::string& gltfJson, std::string& error) {
    Assimp::Importer importer;
    // assimp 5.2's binary FBX export cannot be read back by its own importer,
    // so the model ships as ASCII FBX ("fbxa"), which loads with names intact.
    const aiScene* scene = importer.ReadFileFromMemory(gltfJson.data(), gltfJson.size(), 0, "gltf");
    if (!scene) {
        error = importer.GetErrorString();
        return {};
    }
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene, "fbxa");
    if (!blob) {
        error = exporter.GetErrorString();
        return {};
    }
    std::string text(static_cast<const char*>(blob->data), blob->size);
    // Fixed creation date: the same bytes on every run.
    text = std::regex_replace(text, std::regex(R"(Year: \d+)"), "Year: 2023");
    text = std::regex_replace(text, std::regex(R"(Month: \d+)"), "Month: 3");
    text = std::regex_replace(text, std::regex(R"(Day: \d+)"), "Day: 1");
    text = std::regex_replace(text, std::regex(R"(Hour: \d+)"), "Hour: 0");
    text = std::regex_replace(text, std::regex(R"(Minute: \d+)"), "Minute: 0");
    text = std::regex_replace(text, std::regex(R"(Second: \d+)"), "Second: 0");
    text = std::regex_replace(text, std::regex(R"(Millisecond: \d+)"), "Millisecond: 0");
    text = std::regex_replace(text, std::regex(R"(\"CreationTime\", \"KString\", \"\", \"\", \"[^\"]*\")"),
                              "\"CreationTime\", \"KString\", \"\", \"\", \"2023-03-01 00:00:00:000\"");
    return text;
}

} // namespace assetgen
