/*
 * Checks that a graphics pipeline's key follows the contents of its inputs: equal contents must
 * give equal keys, and a change in a part must give a new one. A Request bundles the vertex
 * format, shader program, render states and view count that the key is computed from. The fixture
 * fills one base request; each test copies it, alters the copy and compares keys. Requests only
 * point to their program, so the program objects have to outlive them.
 */
#include "Aurel/render/pipelines/pipeline_key.h"
#include "Aurel/render/render_phase.h"
#include "Aurel/scene/render_state_set.h"
#include "Aurel/scene/spirv_source_shader_program.h"
#include "TarnGpu/graphics_pipeline_options.h"
#include "test_shaders.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Aurel::Render::PipelineKey;
using Aurel::Render::pipelineKey;
using namespace TarnGpu;

// Every program made here has the same vertex stage, so two of them differ by the fragment stage
// alone. The SPIR-V is set as code, and the stage paths stay at their defaults.
std::unique_ptr<Aurel::SpirVSourceShaderProgram> makeProgram(const std::string& fragment) {
    auto program = std::make_unique<Aurel::SpirVSourceShaderProgram>();
    program->vertexShaderCode.set(aurel_test::testShader("introspection.vert"));
    program->fragmentShaderCode.set(aurel_test::testShader(fragment));
    return program;
}

// One interleaved buffer: 12 bytes for location 0, 12 for location 1 and 8 for location 2, which
// gives the offsets 0, 12 and 24 and the stride 32.
VertexOptions standardFormat() {
    return {.buffers = {{.binding = 0, .stride = 32}},
            .attributes = {{.location = 0, .binding = 0, .format = Format::R32G32B32_SFLOAT, .offset = 0},
                           {.location = 1, .binding = 0, .format = Format::R32G32B32_SFLOAT, .offset = 12},
                           {.location = 2, .binding = 0, .format = Format::R32G32_SFLOAT, .offset = 24}}};
}

// What a pipeline request is made of.
struct Request {
    std::optional<VertexOptions> vertexFormat = standardFormat();
    // Not owned, and dereferenced by key() without a check, so it must be set before a key is
    // asked for.
    const Aurel::ShaderProgram* program = nullptr;
    std::optional<Aurel::RenderStateSet> states;
    uint32_t viewCount = 2;

    PipelineKey key() const {
        // An unset optional goes in as a null pointer, which keeps "not given" distinct from
        // "given with default values".
        return pipelineKey(vertexFormat ? &*vertexFormat : nullptr, *program, states ? &*states : nullptr,
                           viewCount);
    }
};

class PipelineKeyTest : public ::testing::Test {
protected:
    PipelineKeyTest() {
        // The member initialisers have run by now, so the program already exists when its address
        // is taken.
        base.program = program.get();
        // What a phase's state set looks like once the target's formats are in.
        base.states = *Aurel::RenderPhase::defaultPhase().renderStates;
        base.states->depthStencil->format = Format::D24_UNORM_S8_UINT;
        // The primitive and multisample states stay unset, which the "given" cases below rely on:
        // they go from absent to default values.
        base.states->colorTargets = std::vector<RenderTargetOptions>{{.format = Format::B8G8R8A8_UNORM}};
    }

    std::unique_ptr<Aurel::SpirVSourceShaderProgram> program = makeProgram("introspection.frag");
    Request base;
};

TEST_F(PipelineKeyTest, EqualInputsGiveEqualKeys) {
    // Another program object with the same code, and copies of everything else.
    auto twin = makeProgram("introspection.frag");
    Request copy = base;
    // The copied request still points to the base's program; without this line the test would
    // compare a program with itself.
    copy.program = twin.get();
    EXPECT_EQ(base.key(), copy.key());
    // Equal keys with different hashes would be missed by an unordered container.
    EXPECT_EQ(std::hash<PipelineKey>()(base.key()), std::hash<PipelineKey>()(copy.key()));
    // Makes sure the code does yield descriptor set layouts, so that the equality above was not
    // reached with programs that have none.
    ASSERT_FALSE(program->descriptorSetLayouts().empty());
}

TEST_F(PipelineKeyTest, AChangeInAnyPartChangesTheKey) {
    auto variant = makeProgram("introspection_variant.frag");
    // The vertex stage alone: fewer descriptor bindings, less code.
    auto vertexOnly = makeProgram("introspection.frag");
    vertexOnly->fragmentShaderCode.set({});
    auto withPath = makeProgram("introspection.frag");
    // The code stays as in the base program, so only the path can set this key apart.
    withPath->fragmentShader.set("scene/color.frag.spv");

    const std::vector<std::pair<std::string, std::function<void(Request&)>>> changes = {
        // vertex format
        {"no vertex format", [](Request& r) { r.vertexFormat.reset(); }},
        {"attribute offset", [](Request& r) { r.vertexFormat->attributes[2].offset = 28; }},
        {"attribute format",
         [](Request& r) { r.vertexFormat->attributes[1].format = Format::R32G32B32A32_SFLOAT; }},
        {"attribute location", [](Request& r) { r.vertexFormat->attributes[2].location = 3; }},
        {"attribute removed", [](Request& r) { r.vertexFormat->attributes.pop_back(); }},
        {"buffer stride", [](Request& r) { r.vertexFormat->buffers[0].stride = 48; }},
        {"buffer rate", [](Request& r) { r.vertexFormat->buffers[0].inputRate = VertexRate::Instance; }},
        // shader program
        {"stage path", [&](Request& r) { r.program = withPath.get(); }},
        {"stage code", [&](Request& r) { r.program = variant.get(); }},
        {"stage left out", [&](Request& r) { r.program = vertexOnly.get(); }},
        // render states
        {"no states", [](Request& r) { r.states.reset(); }},
        {"primitive given", [](Request& r) { r.states->primitive = PrimitiveOptions{}; }},
        {"cull mode",
         [](Request& r) { r.states->primitive = PrimitiveOptions{.cullMode = CullModeFlagBits::None}; }},
        {"depth compare",
         [](Request& r) { r.states->depthStencil->depthCompareOperation = CompareOperation::Always; }},
        {"depth writes", [](Request& r) { r.states->depthStencil->depthWritesEnabled = false; }},
        {"depth format", [](Request& r) { r.states->depthStencil->format = Format::D32_SFLOAT; }},
        {"stencil reference", [](Request& r) { r.states->depthStencil->stencilBack.reference = 1; }},
        {"multisample given", [](Request& r) { r.states->multisample = MultisampleOptions{}; }},
        {"sample count",
         [](Request& r) {
             r.states->multisample = MultisampleOptions{.samples = SampleCountFlagBits::Samples4Bit};
         }},
        {"colour target format",
         [](Request& r) { (*r.states->colorTargets)[0].format = Format::R8G8B8A8_UNORM; }},
        {"blending", [](Request& r) { (*r.states->colorTargets)[0].blending.blendingEnabled = true; }},
        {"blend factor",
         [](Request& r) { (*r.states->colorTargets)[0].blending.color.srcFactor = BlendFactor::SrcAlpha; }},
        {"write mask",
         [](Request& r) {
             (*r.states->colorTargets)[0].writeMask = ColorComponentFlags(ColorComponentFlagBits::RBit);
         }},
        {"second target", [](Request& r) { r.states->colorTargets->push_back({}); }},
        {"no targets given", [](Request& r) { r.states->colorTargets.reset(); }},
        {"empty target list", [](Request& r) { r.states->colorTargets->clear(); }},
        // view count
        {"one view", [](Request& r) { r.viewCount = 1; }},
    };
    const PipelineKey baseKey = base.key();
    std::vector<PipelineKey> keys;
    for (const auto& [name, change] : changes) {
        // A fresh copy each time, so that changes don't pile up from one case to the next.
        Request changed = base;
        change(changed);
        const PipelineKey key = changed.key();
        EXPECT_NE(key, baseKey) << name;
        // Keys are stored in the order of the changes, so index i names the same case in both
        // lists. The 27 cases make 27 * 26 / 2 = 351 pairs, which also separate close neighbours
        // such as an empty target list from no list.
        keys.push_back(key);
    }
    // Not only different from the base: different from each other.
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_NE(keys[i], keys[j]) << changes[i].first << " / " << changes[j].first;
}

} // namespace
