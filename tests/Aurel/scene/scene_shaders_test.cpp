// The scene programs of the Vulkan viewer, loaded from the scene folder beside
// the test programs exactly as the viewer loads them, and introspected: what
// the stereo pass binds (camera, entity and lights blocks in sets of their
// own), what each material binds, and the vertex inputs the meshes feed.

#include "Aurel/scene/light.h"
#include "Aurel/formats/mesh_data.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "TarnFoundation/log_capture.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Aurel::UniformBlockKind;
using TarnGpu::Format;
using TarnGpu::ResourceBindingType;
using TarnGpu::ShaderStageFlagBits;
using TarnGpu::ShaderStageFlags;

constexpr ShaderStageFlags kVertex = ShaderStageFlagBits::VertexBit;
constexpr ShaderStageFlags kFragment = ShaderStageFlagBits::FragmentBit;

struct ExpectedBinding {
    uint32_t set;
    uint32_t binding;
    ResourceBindingType type;
    UniformBlockKind kind;
    uint32_t blockSize;      // 0 for images
    ShaderStageFlags stages; // at least these
};

struct ExpectedInput {
    uint32_t location;
    Format format;
};

struct SceneProgram {
    const char* name;
    std::vector<ExpectedBinding> bindings; // in set, then binding order
    std::vector<ExpectedInput> inputs;
};

// The scene blocks: 896 bytes of camera (two eyes of seven matrices), the
// 64-byte world matrix, and the lights buffer up to its count at byte 640.
ExpectedBinding camera(ShaderStageFlags stages) {
    return {0, 0, ResourceBindingType::UniformBuffer, UniformBlockKind::Camera, 896, stages};
}
ExpectedBinding entity(ShaderStageFlags stages) {
    return {1, 0, ResourceBindingType::DynamicUniformBuffer, UniformBlockKind::Entity, 64, stages};
}
ExpectedBinding lights(uint32_t set, ShaderStageFlags stages) {
    return {set, 0, ResourceBindingType::UniformBuffer, UniformBlockKind::Lights, 644, stages};
}
ExpectedBinding image(uint32_t set, uint32_t binding) {
    return {set, binding, ResourceBindingType::CombinedImageSampler, UniformBlockKind::Plain, 0, kFragment};
}

const std::vector<ExpectedInput> kStandardInputs{
    {0, Format::R32G32B32_SFLOAT}, {1, Format::R32G32B32_SFLOAT}, {2, Format::R32G32_SFLOAT}};

std::vector<SceneProgram> scenePrograms() {
    const ShaderStageFlags both = kVertex | kFragment;
    return {
        {"multiview-scene",
         {camera(both),
          entity(kVertex),
          lights(2, kFragment),
          {3, 0, ResourceBindingType::UniformBuffer, UniformBlockKind::Material, 64, kFragment},
          image(4, 0)},
         kStandardInputs},
        {"stereoimage",
         {camera(kVertex),
          entity(kVertex),
          image(2, 2),
          {3, 0, ResourceBindingType::UniformBuffer, UniformBlockKind::Plain, 16, kVertex},
          lights(4, kVertex)},
         {{0, Format::R32G32_SFLOAT}, {1, Format::R32G32_SFLOAT}}},
        {"color",
         {camera(both),
          entity(kVertex),
          lights(2, both),
          {3, 0, ResourceBindingType::UniformBuffer, UniformBlockKind::Material, 16, kFragment}},
         kStandardInputs},
        {"billboard", {camera(kVertex), entity(kVertex), lights(2, kVertex), image(4, 0)}, kStandardInputs},
    };
}

class SceneShaders : public testing::TestWithParam<SceneProgram> {
protected:
    // Relative to the working directory, as the viewer names them.
    void load(Aurel::SpirVShaderProgram& program, const std::string& name) {
        program.vertexShader = "scene/" + name + ".vert.spv";
        program.fragmentShader = "scene/" + name + ".frag.spv";
    }
};

TEST_P(SceneShaders, BindWhatTheStereoPassAndTheirMaterialsProvide) {
    const SceneProgram& expected = GetParam();
    LogCapture log;
    Aurel::SpirVShaderProgram program;
    load(program, expected.name);
    // Not one warning: the files exist, are valid SPIR-V and their stages agree.
    EXPECT_EQ(log.text(), "");

    std::vector<ExpectedBinding> actual;
    for (const Aurel::ShaderDescriptorSet& set : program.descriptorSetLayouts())
        for (const Aurel::ShaderResourceBinding& b : set.bindings)
            actual.push_back({set.set, b.binding, b.type, b.blockKind, b.block.size, b.stages});
    ASSERT_EQ(actual.size(), expected.bindings.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "binding #" << i);
        const ExpectedBinding& e = expected.bindings[i];
        EXPECT_EQ(actual[i].set, e.set);
        EXPECT_EQ(actual[i].binding, e.binding);
        EXPECT_EQ(actual[i].type, e.type);
        EXPECT_EQ(actual[i].kind, e.kind);
        EXPECT_EQ(actual[i].blockSize, e.blockSize);
        // The stages that read the block; a stage that only declares it may be listed too.
        EXPECT_EQ(actual[i].stages & e.stages, e.stages);
    }

    // In location order; the module lists its inputs in an order of its own.
    std::vector<Aurel::ShaderVertexInput> inputs = program.vertexAttributes();
    std::ranges::sort(inputs, {}, &Aurel::ShaderVertexInput::location);
    ASSERT_EQ(inputs.size(), expected.inputs.size());
    for (size_t i = 0; i < expected.inputs.size(); ++i) {
        EXPECT_EQ(inputs[i].location, expected.inputs[i].location);
        EXPECT_EQ(inputs[i].format, expected.inputs[i].format);
    }
    // The picking side finds the positions by name.
    EXPECT_EQ(inputs.at(0).name, "vertexPosition");
    // The scene pass pushes no constants; a program reading some would read
    // undefined values.
    EXPECT_TRUE(program.pushConstantRanges().empty());
}

INSTANTIATE_TEST_SUITE_P(Viewer, SceneShaders, testing::ValuesIn(scenePrograms()),
                         [](const testing::TestParamInfo<SceneProgram>& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

const Aurel::ShaderResourceBinding& bindingOf(const Aurel::ShaderProgram& program, uint32_t set,
                                              uint32_t binding) {
    for (const auto& s : program.descriptorSetLayouts())
        for (const auto& b : s.bindings)
            if (s.set == set && b.binding == binding)
                return b;
    static const Aurel::ShaderResourceBinding none;
    ADD_FAILURE() << "no binding " << binding << " in set " << set;
    return none;
}

struct Member {
    const char* name;
    uint32_t offset;
    uint32_t size;
};

void expectMembers(const Aurel::BlockLayout& block, const std::vector<Member>& expected) {
    ASSERT_EQ(block.members.size(), expected.size()) << block.typeName;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(block.members[i].name, expected[i].name) << block.typeName;
        EXPECT_EQ(block.members[i].offset, expected[i].offset) << expected[i].name;
        EXPECT_EQ(block.members[i].size, expected[i].size) << expected[i].name;
    }
}

class SceneShaderBlocks : public SceneShaders {};

TEST_F(SceneShaderBlocks, ModelMaterialIsTheSixtyFourBytesTheViewerFills) {
    Aurel::SpirVShaderProgram program;
    load(program, "multiview-scene");
    // Three colours, the words 0 and 1, eight zero bytes.
    expectMembers(bindingOf(program, 3, 0).block, {{"ambient", 0, 16},
                                                   {"diffuse", 16, 16},
                                                   {"specular", 32, 16},
                                                   {"useNormalMap", 48, 4},
                                                   {"useTexture", 52, 4},
                                                   {"reserved", 56, 8}});
    // The standard layout every mesh builder and the OBJ loader produce feeds it.
    const TarnGpu::VertexOptions format = Aurel::standardVertexFormat();
    EXPECT_TRUE(program.isCompatibleWithVertexFormat(&format));
}

TEST_F(SceneShaderBlocks, PhotographSizesAreFourFloats) {
    Aurel::SpirVShaderProgram program;
    load(program, "stereoimage");
    expectMembers(bindingOf(program, 3, 0).block, {{"windowSize", 0, 8}, {"textureSize", 8, 8}});
    // Its own quad: two floats of position and two of texture coordinate, stride 16.
    const TarnGpu::VertexOptions quad{
        .buffers = {{.binding = 0, .stride = 16}},
        .attributes = {{.location = 0, .binding = 0, .format = Format::R32G32_SFLOAT, .offset = 0},
                       {.location = 1, .binding = 0, .format = Format::R32G32_SFLOAT, .offset = 8}}};
    EXPECT_TRUE(program.isCompatibleWithVertexFormat(&quad));
}

// The shaders' view of the camera and lights buffers must match what the
// engine writes into them byte for byte.
TEST_F(SceneShaderBlocks, CameraAndLightsMirrorTheEngineBuffers) {
    Aurel::SpirVShaderProgram program;
    load(program, "multiview-scene");

    const Aurel::BlockLayout& cameraBlock = bindingOf(program, 0, 0).block;
    expectMembers(cameraBlock, {{"eyes", 0, 896}});
    // One eye: view, inverse view, projection, inverse projection, view
    // projection, inverse view projection, viewport.
    expectMembers(cameraBlock.members.at(0), {{"view", 0, 64},
                                              {"inverseView", 64, 64},
                                              {"projection", 128, 64},
                                              {"inverseProjection", 192, 64},
                                              {"viewProjection", 256, 64},
                                              {"inverseViewProjection", 320, 64},
                                              {"viewport", 384, 64}});

    const Aurel::BlockLayout& lightsBlock = bindingOf(program, 2, 0).block;
    expectMembers(lightsBlock, {{"lights", 0, 640}, {"lightCount", 640, 4}});
    using Record = Aurel::Light::GpuRecord;
    expectMembers(lightsBlock.members.at(0),
                  {{"color", offsetof(Record, color), 16},
                   {"direction", offsetof(Record, direction), 12},
                   {"intensity", offsetof(Record, intensity), 4},
                   {"type", offsetof(Record, type), 4},
                   {"constantAttenuation", offsetof(Record, constantAttenuation), 4},
                   {"linearAttenuation", offsetof(Record, linearAttenuation), 4},
                   {"quadraticAttenuation", offsetof(Record, quadraticAttenuation), 4},
                   {"spotDirection", offsetof(Record, spotDirection), 12},
                   {"cutOffAngle", offsetof(Record, cutOffAngle), 4},
                   {"worldPosition", offsetof(Record, worldPosition), 12},
                   {"padding", offsetof(Record, padding), 4}});
}

} // namespace
