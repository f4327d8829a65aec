// Running the generator again gives exactly the files the build made. The run
// here covers every kind of output (vector icons, the .ico, sphere maps,
// normal maps, the glTF, the FBX with its time stamps, the terrain) but skips
// the two largest renders to keep the test quick; they come from the same
// code paths as the smaller sphere maps and the row-parallel tracer.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct GeneratorRun {
    const char* mode;
    const char* reference;
    std::vector<std::string> files;
};

class GeneratorRerun : public ::testing::TestWithParam<GeneratorRun> {};

TEST_P(GeneratorRerun, WritesTheSameBytes) {
    const GeneratorRun& run = GetParam();
    const fs::path out = fs::temp_directory_path() /
                         ("duoscope_assets_" + std::string(run.mode) + "_" + std::to_string(getpid()));
    fs::remove_all(out);
    std::string command =
        std::string("'") + DUOSCOPE_ASSET_GENERATOR + "' " + run.mode + " '" + out.string() + "'";
    for (const std::string& file : run.files)
        command += " '" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& file : run.files) {
        const fs::path fresh = out / file, built = fs::path(run.reference) / file;
        ASSERT_TRUE(fs::exists(fresh)) << file;
        ASSERT_TRUE(fs::exists(built)) << file;
        EXPECT_TRUE(slurp(fresh) == slurp(built)) << file << " differs from the build's copy";
    }
    fs::remove_all(out);
}

INSTANTIATE_TEST_SUITE_P(Generator, GeneratorRerun,
                         ::testing::Values(GeneratorRun{"bundle",
                                                        DUOSCOPE_BUNDLE_DIR,
                                                        {"a.png",
                                                         "b.png",
                                                         "3D.png",
                                                         "3Dcursor.png",
                                                         "close.png",
                                                         "stereo3.png",
                                                         "3D_contrast.png",
                                                         "velmor.png",
                                                         "halden_white.png",
                                                         "zorvik.ico",
                                                         "white.png",
                                                         "normal.png",
                                                         "gray.png",
                                                         "cursor_billboard.png",
                                                         "gltf/showroom2303.gltf",
                                                         "gltf/showroom2303.bin",
                                                         "gltf/venice1-env-spec0_1-256.png",
                                                         "gltf/tire-normal.png",
                                                         "gltf/diamonds-normal.png",
                                                         "gltf/plate-halden.png",
                                                         "gltf/plate-halden-normal.png",
                                                         "gltf/shadow-car-2.png",
                                                         "gltf/shadow-car-2-opaque.png"}},
                                           GeneratorRun{
                                               "scene",
                                               DUOSCOPE_SCENE_DIR,
                                               {"fbx/showroom2303.fbx", "terrain.obj", "terrain.png"}}),
                         [](const auto& info) { return std::string(info.param.mode); });

} // namespace
