// Running the generator again gives exactly the files the build made. The run
// here covers every kind of output (vector icons, the .ico, sphere maps,
// normal maps, the glTF, the FBX with its time stamps, the terrain, the light
// maps baked on several threads) but skips the two largest renders to keep the
// test quick; they come from the same code paths as the smaller sphere maps
// and the row-parallel tracer.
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
                                           GeneratorRun{"scene",
                                                        DUOSCOPE_SCENE_DIR,
                                                        {"fbx/showroom2303.fbx", "terrain.obj", "terrain.png",
                                                         "environment_irradiance.dds",
                                                         "environment_specular.dds",
                                                         "environment_brdf.dds"}}),
                         [](const auto& info) { return std::string(info.param.mode); });

} // namespace

// The benchmark scene is made on demand, so two fresh runs are compared with
// each other: both viewers must be measured on the same bytes, run after run.
TEST(BenchScene, TwoRunsWriteTheSameBytes) {
    const fs::path base = fs::temp_directory_path() / ("duoscope_bench_" + std::to_string(getpid()));
    fs::remove_all(base);
    const char* const files[] = {"bench_scene.obj", "bench_scene.gltf", "bench_scene.bin", "bench_mesh.obj"};
    std::string first[4];
    for (int run = 0; run < 2; ++run) {
        const fs::path out = base / std::to_string(run);
        const std::string command = std::string("'") + DUOSCOPE_ASSET_GENERATOR + "' bench '" + out.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (int i = 0; i < 4; ++i) {
            const std::string bytes = slurp(out / files[i]);
            ASSERT_FALSE(bytes.empty()) << files[i];
            if (run == 0)
                first[i] = bytes;
            else
                EXPECT_TRUE(bytes == first[i]) << files[i] << " differs between runs";
        }
    }
    // One group per object in the OBJ, one node per object in the glTF.
    const std::string& obj = first[0];
    size_t groups = 0;
    for (size_t at = obj.find("\ng "); at != std::string::npos; at = obj.find("\ng ", at + 1))
        ++groups;
    EXPECT_EQ(groups, 10000u);
    EXPECT_NE(first[1].find("\"object09999_"), std::string::npos);
    // The large mesh: a million faces.
    size_t faces = 0;
    for (size_t at = first[3].find("\nf "); at != std::string::npos; at = first[3].find("\nf ", at + 1))
        ++faces;
    EXPECT_EQ(faces, 1000000u);
    fs::remove_all(base);
}
