// duoscope_asset_generator: writes every icon, logo, texture, the stereo
// photograph, the showroom and the terrain. The output depends on nothing but
// this program, so every run writes the same bytes.
//
//   duoscope_asset_generator bundle DIR   the compiled-in resource bundle
//   duoscope_asset_generator scene DIR    the scene folder of both programs
#include "fbx_export.h"
#include "gltf_writer.h"
#include "icons.h"
#include "showroom.h"
#include "stereo_photo.h"
#include "terrain.h"
#include "textures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

bool writeShowroomFbx(const std::filesystem::path& path) {
    // The FBX carries the loader materials as plain colours: the viewer swaps
    // in its own materials, and no texture files need to sit beside it.
    auto gltf = assetgen::writeGltf(assetgen::buildShowroom(), assetgen::showroomMaterials(),
                                    {.binName = "", .textures = false});
    std::string error;
    std::string fbx = assetgen::gltfToFbxAscii(gltf.json, error);
    if (fbx.empty()) {
        std::fprintf(stderr, "duoscope_asset_generator: FBX export failed: %s\n", error.c_str());
        return false;
    }
    return assetgen::writeFile(path, fbx);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "bundle") != 0 && std::strcmp(argv[1], "scene") != 0)) {
        std::fprintf(stderr, "usage: duoscope_asset_generator bundle|scene DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);
    bool ok = true;
    if (std::strcmp(argv[1], "bundle") == 0) {
        ok &= assetgen::writeIcons(dir);
        ok &= assetgen::writeTextures(dir);
        ok &= assetgen::writeJpeg(dir / "13_3840x2160_sbs.jpg", assetgen::renderStereoPhoto(), 92);
        auto gltf = assetgen::writeGltf(assetgen::buildShowroom(), assetgen::showroomMaterials(),
                                        {.binName = "showroom2303.bin", .textures = true});
        ok &= assetgen::writeFile(dir / "gltf" / "showroom2303.gltf", gltf.json);
        ok &= assetgen::writeFile(dir / "gltf" / "showroom2303.bin", gltf.bin);
    }
    if (std::strcmp(argv[1], "scene") == 0) {
        ok &= writeShowroomFbx(dir / "fbx" / "showroom2303.fbx");
        ok &= assetgen::writeTerrain(dir);
        ok &= assetgen::writePng(dir / "cursor_billboard.png", assetgen::cursorBillboard());
    }
    if (!ok) {
        std::fprintf(stderr, "duoscope_asset_generator: could not write every file into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
