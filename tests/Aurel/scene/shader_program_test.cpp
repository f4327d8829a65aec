/*
 * Checks what a shader program learns about its interface from SPIR-V, given either as file paths
 * or as code in memory. Assigning a stage property is enough to trigger the work: the code is
 * taken in, introspected, merged with the other stage and announced through shaderInfoChanged. The
 * tests then read the merged descriptor sets, push constants and vertex inputs. Failures show up
 * as log text and as missing information, so LogCapture is created before the program whose
 * messages it must catch.
 */
#include "Aurel/formats/mesh_data.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "Aurel/scene/spirv_source_shader_program.h"
#include "TarnFoundation/log_capture.h"
#include "test_shaders.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using Aurel::ShaderStage;
using TarnGpu::ShaderStageFlagBits;
using TarnGpu::ShaderStageFlags;

TEST(SpirVShaderProgram, ReadsItsStagesAndLearnsTheirInterface) {
    Aurel::SpirVShaderProgram program;
    int announcements = 0;
    program.shaderInfoChanged.connect([&](Aurel::ShaderProgram*) { ++announcements; });
    program.vertexShader = aurel_test::testShaderPath("introspection.vert");
    program.fragmentShader = aurel_test::testShaderPath("introspection.frag");
    // One announcement for each assigned stage; nothing waits for the program to be complete.
    EXPECT_EQ(announcements, 2);

    EXPECT_FALSE(program.shaderCode(ShaderStage::Vertex).empty());
    EXPECT_FALSE(program.shaderCode(ShaderStage::Fragment).empty());
    // A stage that was never assigned has empty code.
    EXPECT_TRUE(program.shaderCode(ShaderStage::Geometry).empty());

    // Sets 0, 1 and 2; the material block of set 1 is read by both stages.
    const auto& sets = program.descriptorSetLayouts();
    ASSERT_EQ(sets.size(), 3u);
    ASSERT_EQ(sets[1].set, 1u);
    ASSERT_EQ(sets[1].bindings.size(), 3u);
    // A binding that both stages use is listed once, with their stage flags combined.
    EXPECT_EQ(sets[1].bindings[0].stages, ShaderStageFlagBits::VertexBit | ShaderStageFlagBits::FragmentBit);
    EXPECT_EQ(sets[1].bindings[0].block.size, 64u);
    EXPECT_EQ(sets[1].bindings[2].count, 6u);

    EXPECT_EQ(program.pushConstantRanges().size(), 2u);
    ASSERT_EQ(program.vertexAttributes().size(), 3u);
    const TarnGpu::VertexOptions format = Aurel::standardVertexFormat();
    // Three inputs are found, and the format that meshes use has to supply them.
    EXPECT_TRUE(program.isCompatibleWithVertexFormat(&format));
}

TEST(SpirVShaderProgram, MissingFileIsLoggedAndLeavesLessInformation) {
    LogCapture log;
    Aurel::SpirVShaderProgram program;
    // The good stage is set first, so the failed load that follows must not discard what is
    // already known.
    program.fragmentShader = aurel_test::testShaderPath("introspection.frag");
    program.vertexShader = "no/such/shader.vert.spv";

    EXPECT_NE(log.text().find("Failed to open shader file no/such/shader.vert.spv"), std::string::npos);
    EXPECT_TRUE(program.shaderCode(ShaderStage::Vertex).empty());
    EXPECT_TRUE(program.vertexAttributes().empty());
    // The fragment stage is still understood.
    ASSERT_FALSE(program.descriptorSetLayouts().empty());
    // With no vertex code to merge in, the binding carries the fragment flag alone.
    EXPECT_EQ(program.descriptorSetLayouts()[0].bindings[0].stages,
              ShaderStageFlags(ShaderStageFlagBits::FragmentBit));
}

TEST(SpirVShaderProgram, FileThatIsNotSpirVIsLoggedAndLeavesLessInformation) {
    const auto path = std::filesystem::temp_directory_path() / "aurel_shader_program_test.spv";
    {
        std::ofstream file(path, std::ios::binary);
        // GLSL text opens without trouble but lacks the SPIR-V header, so it is introspection that
        // fails, not the opening of the file.
        file << "#version 450\nvoid main() {}\n";
    }
    LogCapture log;
    Aurel::SpirVShaderProgram program;
    program.vertexShader = path.string();
    // The file can go at once because the assignment above has already read it.
    std::filesystem::remove(path);

    EXPECT_NE(log.text().find("Shader Module Introspection Failed"), std::string::npos);
    EXPECT_TRUE(program.descriptorSetLayouts().empty());
    EXPECT_TRUE(program.vertexAttributes().empty());
}

TEST(SpirVShaderProgram, IncompatibleStagesAreLoggedAsCritical) {
    LogCapture log;
    Aurel::SpirVShaderProgram program;
    program.vertexShader = aurel_test::testShaderPath("introspection.vert");
    program.fragmentShader = aurel_test::testShaderPath("conflicting.frag");
    // The clash lies between the two stages, so it can only appear once the second is assigned and
    // the sets are merged.
    EXPECT_NE(log.text().find("critical: Found multiple incompatible descriptor sets with set number = 0"),
              std::string::npos);
}

TEST(SpirVSourceShaderProgram, LearnsFromCodeAndForgetsRemovedStages) {
    Aurel::SpirVSourceShaderProgram program;
    int announcements = 0;
    program.shaderInfoChanged.connect([&](Aurel::ShaderProgram*) { ++announcements; });
    program.vertexShaderCode = aurel_test::testShader("introspection.vert");
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(program.vertexAttributes().size(), 3u);
    // Supplying code directly does not fill in the path property.
    EXPECT_TRUE(program.vertexShader.get().empty());

    // The new code replaces the old stage outright; inputs and sets learned from the first shader
    // must not linger.
    program.vertexShaderCode = aurel_test::testShader("vertex_index_only.vert");
    EXPECT_EQ(announcements, 2);
    EXPECT_TRUE(program.vertexAttributes().empty());
    EXPECT_TRUE(program.descriptorSetLayouts().empty());
    // A program without vertex inputs needs no vertex format, so even null is compatible.
    EXPECT_TRUE(program.isCompatibleWithVertexFormat(nullptr));
}

} // namespace
