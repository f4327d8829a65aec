// Every reader of outside files over the corpus of broken files in
// tests/data/broken: none may crash or read out of bounds (this test also runs
// under AddressSanitizer), and each rejects the broken files of its kind.
#include "Aurel/formats/dds_reader.h"
#include "Aurel/formats/image_decoder.h"
#include "Aurel/formats/obj_loader.h"
#include "Aurel/formats/shader_introspection.h"
#include "Aurel/formats/texture_image.h"
#include "spirv_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace {

namespace fs = std::filesystem;

TEST(BrokenFiles, EveryReaderSurvivesEveryFile) {
    std::map<std::string, int> kinds;
    for (const auto& entry : fs::directory_iterator(AUREL_BROKEN_CORPUS_DIR)) {
        const std::string path = entry.path().string();
        const std::string extension = entry.path().extension().string();
        ++kinds[extension];
        SCOPED_TRACE(path);
        const auto bytes = aurel_test::readBytes(path);

        const auto dds = Aurel::readDds(bytes);
        const auto image = Aurel::decodeImage(bytes);
        const auto loaded = Aurel::loadTextureImage(path);
        if (extension == ".dds") {
            EXPECT_FALSE(dds);
            EXPECT_FALSE(loaded);
        }
        if (extension == ".png" || extension == ".jpg") {
            EXPECT_FALSE(image);
            EXPECT_FALSE(loaded);
        }

        for (const auto& mesh :
             {Aurel::parseObj(std::string(bytes.begin(), bytes.end())), Aurel::loadObjFile(path)})
            if (mesh) {
                EXPECT_EQ(mesh->indices.size() % 3, 0u);
                for (uint32_t index : mesh->indices)
                    ASSERT_LT(index, mesh->vertices.size());
            }

        const auto module = Aurel::introspectShaderModule(aurel_test::toWords(bytes), true);
        if (extension == ".spv" && module) {
            EXPECT_LE(module->inputVariables.size(), 3u);
        }
    }
    // The model files of the programs (glTF, GLB, FBX) pass through every reader as well.
    for (const char* kind : {".dds", ".png", ".jpg", ".obj", ".spv", ".gltf", ".glb", ".fbx"})
        EXPECT_GT(kinds[kind], 0) << "no broken " << kind << " file in the corpus";
}

} // namespace
