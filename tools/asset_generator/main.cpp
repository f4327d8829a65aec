// duoscope_asset_generator: writes every icon, logo, texture, the stereo
// photograph, the showroom, the terrain and the showroom's image-based light.
// The output depends on nothing but this program, so every run writes the
// same bytes.
//
//   duoscope_asset_generator bundle DIR [FILE...]   the compiled-in resource bundle
//   duoscope_asset_generator scene DIR [FILE...]    the scene folder: fbx/showroom2303.fbx,
//                                                   terrain.obj, terrain.png, cursor_billboard.png,
//                                                   environment_irradiance.dds,
//                                                   environment_specular.dds, environment_brdf.dds
//   duoscope_asset_generator bench DIR [FILE...]    the benchmark scene: bench_scene.obj,
//                                                   bench_scene.gltf, bench_scene.bin, bench_mesh.obj
//   duoscope_asset_generator models DIR [FILE...]   the model importer's fixtures (glTF, GLB,
//                                                   OBJ with .mtl, FBX, PLY, STL)
//
// With FILE arguments (paths relative to DIR, such as gltf/plate-halden.png)
// only those files are written. The scene folder's copy of the photograph is
// the bundle's file; the build copies it.
#include "bench_scene.h"
#include "fbx_export.h"
#include "gltf_writer.h"
#include "icons.h"
#include "import_fixtures.h"
#include "light_maps.h"
#include "output.h"
#include "showroom.h"
#include "stereo_photo.h"
#include "terrain.h"
#include "textures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

bool writeBundle(const assetgen::Output& out) {
    bool ok = assetgen::writeIcons(out);
    ok &= assetgen::writeTextures(out);
    if (out.wants("13_3840x2160_sbs.jpg"))
        ok &= out.jpeg("13_3840x2160_sbs.jpg", assetgen::renderStereoPhoto(), 92);
    if (out.wants("gltf/showroom2303.gltf") || out.wants("gltf/showroom2303.bin")) {
        auto gltf = assetgen::writeGltf(assetgen::buildShowroom(), assetgen::showroomMaterials(),
                                        {.binName = "showroom2303.bin", .textures = true});
        if (out.wants("gltf/showroom2303.gltf"))
            ok &= out.file("gltf/showroom2303.gltf", gltf.json);
        if (out.wants("gltf/showroom2303.bin"))
            ok &= out.file("gltf/showroom2303.bin", gltf.bin);
    }
    return ok;
}

bool writeScene(const assetgen::Output& out) {
    bool ok = true;
    if (out.wants("fbx/showroom2303.fbx")) {
        // The FBX carries the loader materials as plain colours: the viewer swaps
        // in its own materials, and no texture files need to sit beside it.
        auto gltf = assetgen::writeGltf(assetgen::buildShowroom(), assetgen::showroomMaterials(),
                                        {.binName = "", .textures = false});
        std::string error;
        std::string fbx = assetgen::gltfToFbxAscii(gltf.json, error);
        if (fbx.empty())
            std::fprintf(stderr, "duoscope_asset_generator: FBX export failed: %s\n", error.c_str());
        ok &= !fbx.empty() && out.file("fbx/showroom2303.fbx", fbx);
    }
    ok &= assetgen::writeTerrain(out);
    if (out.wants("cursor_billboard.png"))
        ok &= out.png("cursor_billboard.png", assetgen::cursorBillboard());
    ok &= assetgen::writeLightMaps(out);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const auto mode = [&](const char* name) { return argc >= 3 && std::strcmp(argv[1], name) == 0; };
    if (!mode("bundle") && !mode("scene") && !mode("bench") && !mode("models")) {
        std::fprintf(stderr, "usage: duoscope_asset_generator bundle|scene|bench|models DIR [FILE...]\n");
        return 2;
    }
    std::set<std::string> only(argv + 3, argv + argc);
    const assetgen::Output out(argv[2], only);
    bool ok = mode("bundle")  ? writeBundle(out)
              : mode("scene")  ? writeScene(out)
              : mode("models") ? assetgen::writeImportFixtures(out)
                               : assetgen::writeBenchScene(out);
    return ok ? 0 : 1;
}
