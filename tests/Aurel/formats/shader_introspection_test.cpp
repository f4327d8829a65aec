/*
 * Checks what is read out of compiled SPIR-V modules: descriptor sets, uniform blocks, push
 * constants and vertex inputs. testShader loads a module as words and introspectShaderModule turns
 * it into an info object; its descriptor sets then go to mergeDescriptorSets, its inputs to
 * isCompatibleWithVertexFormat. The DescriptorSetMerge test builds its sets by hand and needs no
 * module. Broken modules are made by cutting or editing the words of a good one, and tests that
 * look at messages create their LogCapture before the calls that should log.
 */
#include "Aurel/formats/descriptor_set_merge.h"
#include "Aurel/formats/mesh_data.h"
#include "Aurel/formats/shader_introspection.h"
#include "Aurel/formats/vertex_format_check.h"
#include "TarnFoundation/log_capture.h"
#include "spirv_file.h"

#include <gtest/gtest.h>

namespace {

using TarnGpu::Format;
using TarnGpu::ResourceBindingType;
using TarnGpu::ShaderStageFlagBits;
using TarnGpu::ShaderStageFlags;

// The name carries the stage suffix, as in "introspection.vert", and ".spv" is appended to it.
// Bytes are regrouped into 32-bit words because introspection works on words.
std::vector<uint32_t> testShader(const std::string& name) {
    return aurel_test::toWords(
        aurel_test::readBytes(std::string(AUREL_TEST_SHADER_DIR) + "/" + name + ".spv"));
}

// Searches by set and binding number, so callers need not know positions. The result points into
// `sets` and lives only as long as that vector stays alive and unchanged, so pass the sets of a
// named info object, never of a temporary. Returns null when nothing matches, which callers assert
// on before dereferencing.
const Aurel::ShaderResourceBinding* findBinding(const std::vector<Aurel::ShaderDescriptorSet>& sets,
                                                uint32_t set, uint32_t binding) {
    for (const auto& s : sets)
        if (s.set == set)
            for (const auto& b : s.bindings)
                if (b.binding == binding)
                    return &b;
    return nullptr;
}

TEST(ShaderIntrospection, VertexStageSetsBlocksInputsAndPushConstants) {
    const auto code = testShader("introspection.vert");
    ASSERT_FALSE(code.empty());
    // The second argument asks for the vertex inputs; the end of this test shows that false leaves
    // that list empty.
    auto info = Aurel::introspectShaderModule(code, true);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->stage, ShaderStageFlags(ShaderStageFlagBits::VertexBit));

    // Asserts the count before indexing, then checks that the sets come sorted by number.
    ASSERT_EQ(info->descriptorSets.size(), 3u);
    EXPECT_EQ(info->descriptorSets[0].set, 0u);
    EXPECT_EQ(info->descriptorSets[1].set, 1u);
    EXPECT_EQ(info->descriptorSets[2].set, 2u);

    const auto* camera = findBinding(info->descriptorSets, 0, 0);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->type, ResourceBindingType::UniformBuffer);
    EXPECT_EQ(camera->blockKind, Aurel::UniformBlockKind::Camera);
    EXPECT_EQ(camera->block.typeName, "SceneCamera");
    EXPECT_EQ(camera->block.size, 128u);

    // The entity block is bound with a dynamic offset though declared plain.
    const auto* entity = findBinding(info->descriptorSets, 2, 0);
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->type, ResourceBindingType::DynamicUniformBuffer);
    EXPECT_EQ(entity->blockKind, Aurel::UniformBlockKind::Entity);

    const auto* material = findBinding(info->descriptorSets, 1, 0);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->count, 1u);
    EXPECT_EQ(material->stages, ShaderStageFlags(ShaderStageFlagBits::VertexBit));
    EXPECT_EQ(material->blockKind, Aurel::UniformBlockKind::Material);
    const auto& block = material->block;
    // The block's name and the name of its type are reported separately.
    EXPECT_EQ(block.name, "material");
    EXPECT_EQ(block.typeName, "ShowroomMaterial");
    EXPECT_EQ(block.size, 64u);
    struct Member {
        const char* name;
        uint32_t offset, size;
    };
    // Offsets and sizes are in bytes. The members follow one another without gaps, for example
    // tiling at 32 + 8 = 40 where roughness starts, and flags ends at 48 + 16 = 64, the size of
    // the block.
    const Member expected[] = {{"baseColor", 0, 16}, {"probe", 16, 16},    {"tiling", 32, 8},
                               {"roughness", 40, 4}, {"metalness", 44, 4}, {"flags", 48, 16}};
    ASSERT_EQ(block.members.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(block.members[i].name, expected[i].name);
        EXPECT_EQ(block.members[i].offset, expected[i].offset) << expected[i].name;
        EXPECT_EQ(block.members[i].size, expected[i].size) << expected[i].name;
    }
    // The nested struct is laid out too, offsets relative to it.
    const auto& probe = block.members[1];
    // The intensity at offset 12 therefore lies at 16 + 12 = 28 in the whole block, and the two
    // members fill the probe's 16 bytes.
    EXPECT_EQ(probe.typeName, "LightProbe");
    ASSERT_EQ(probe.members.size(), 2u);
    EXPECT_EQ(probe.members[0].name, "direction");
    EXPECT_EQ(probe.members[0].size, 12u);
    EXPECT_EQ(probe.members[1].name, "intensity");
    EXPECT_EQ(probe.members[1].offset, 12u);
    EXPECT_EQ(probe.members[1].size, 4u);

    ASSERT_EQ(info->pushConstantRanges.size(), 1u);
    EXPECT_EQ(info->pushConstantRanges[0].offset, 0u);
    EXPECT_EQ(info->pushConstantRanges[0].size, 8u);
    EXPECT_EQ(info->pushConstantRanges[0].shaderStages, ShaderStageFlags(ShaderStageFlagBits::VertexBit));

    // gl_VertexIndex is read but is no vertex attribute.
    ASSERT_EQ(info->inputVariables.size(), 3u);
    const Aurel::ShaderVertexInput inputs[] = {
        {"position", 0, Format::R32G32B32_SFLOAT},
        {"normal", 1, Format::R32G32B32_SFLOAT},
        {"texCoord", 2, Format::R32G32_SFLOAT},
    };
    // Looks each input up by location, so the test does not depend on the order in which inputs
    // are reported.
    for (const auto& want : inputs) {
        auto it =
            std::find_if(info->inputVariables.begin(), info->inputVariables.end(),
                         [&](const Aurel::ShaderVertexInput& v) { return v.location == want.location; });
        ASSERT_NE(it, info->inputVariables.end()) << want.name;
        EXPECT_EQ(it->name, want.name);
        EXPECT_EQ(it->format, want.format) << want.name;
    }

    // Same module, but the inputs were not asked for.
    EXPECT_TRUE(Aurel::introspectShaderModule(code, false)->inputVariables.empty());
}

TEST(ShaderIntrospection, FragmentStageTexturesArraysAndOffsetPushConstants) {
    auto info = Aurel::introspectShaderModule(testShader("introspection.frag"), false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->stage, ShaderStageFlags(ShaderStageFlagBits::FragmentBit));
    const auto* texture = findBinding(info->descriptorSets, 1, 1);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->type, ResourceBindingType::CombinedImageSampler);
    EXPECT_EQ(texture->count, 1u);
    EXPECT_EQ(texture->name, "baseColorMap");
    const auto* details = findBinding(info->descriptorSets, 1, 2);
    ASSERT_TRUE(details);
    // The count is the number of descriptors in the binding, so an array gives more than the 1 of
    // a single resource.
    EXPECT_EQ(details->count, 6u);
    ASSERT_EQ(info->pushConstantRanges.size(), 1u);
    // The range starts at the block's own offset, not at 0. It covers bytes 16 to 32 and stays
    // clear of the bytes 0 to 8 that the vertex stage uses.
    EXPECT_EQ(info->pushConstantRanges[0].offset, 16u);
    EXPECT_EQ(info->pushConstantRanges[0].size, 16u);
}

TEST(ShaderIntrospection, StagesMergeIntoOneLayoutPerSet) {
    auto vertex = Aurel::introspectShaderModule(testShader("introspection.vert"), true);
    auto fragment = Aurel::introspectShaderModule(testShader("introspection.frag"), false);
    ASSERT_TRUE(vertex && fragment);
    // The merge takes one flat list, so the stages' sets are simply joined and a set number may
    // occur more than once.
    auto all = vertex->descriptorSets;
    all.insert(all.end(), fragment->descriptorSets.begin(), fragment->descriptorSets.end());
    auto merged = Aurel::mergeDescriptorSets(all);
    EXPECT_TRUE(merged.valid);
    EXPECT_TRUE(merged.errors.empty());
    ASSERT_EQ(merged.sets.size(), 3u);
    const auto& set1 = merged.sets[1];
    ASSERT_EQ(set1.bindings.size(), 3u);
    // Both stages declare binding 0, so their flags are combined; binding 1 comes from the
    // fragment stage alone and keeps its single flag.
    EXPECT_EQ(set1.bindings[0].stages, ShaderStageFlagBits::VertexBit | ShaderStageFlagBits::FragmentBit);
    EXPECT_EQ(set1.bindings[1].stages, ShaderStageFlags(ShaderStageFlagBits::FragmentBit));
    EXPECT_EQ(set1.bindings[2].binding, 2u);
}

TEST(ShaderIntrospection, IncompatibleSetsAreKeptAndReported) {
    auto vertex = Aurel::introspectShaderModule(testShader("introspection.vert"), true);
    auto fragment = Aurel::introspectShaderModule(testShader("conflicting.frag"), false);
    ASSERT_TRUE(vertex && fragment);
    auto all = vertex->descriptorSets;
    all.insert(all.end(), fragment->descriptorSets.begin(), fragment->descriptorSets.end());
    auto merged = Aurel::mergeDescriptorSets(all);
    EXPECT_FALSE(merged.valid);
    EXPECT_EQ(merged.errors,
              std::vector<std::string>{"Found multiple incompatible descriptor sets with set number = 0"});
    // The vertex stage alone has three sets. The conflicting set 0 is neither folded in nor
    // dropped but stays beside the first one, so after a failed merge the position in the list no
    // longer equals the set number.
    ASSERT_EQ(merged.sets.size(), 4u);
    EXPECT_EQ(merged.sets[0].set, 0u);
    EXPECT_EQ(merged.sets[1].set, 0u);
}

TEST(DescriptorSetMerge, CombinesOrAppendsAndSortsBindings) {
    using Aurel::ShaderResourceBinding;
    // Fields other than number, count and stage keep their defaults, so in this test only a
    // differing count can make two bindings incompatible.
    auto binding = [](uint32_t number, ShaderStageFlagBits stage, uint32_t count = 1) {
        return ShaderResourceBinding{.binding = number, .count = count, .stages = stage};
    };
    // The three entries for set 1 list bindings 2 and 0, then 1 and 2, then 0. Merged and sorted
    // they become 0 (vertex, geometry), 1 (fragment) and 2 (vertex, fragment).
    std::vector<Aurel::ShaderDescriptorSet> sets = {
        {3, {binding(4, ShaderStageFlagBits::VertexBit)}},
        {1, {binding(2, ShaderStageFlagBits::VertexBit), binding(0, ShaderStageFlagBits::VertexBit)}},
        {1, {binding(1, ShaderStageFlagBits::FragmentBit), binding(2, ShaderStageFlagBits::FragmentBit)}},
        {1, {binding(0, ShaderStageFlagBits::GeometryBit)}},
        {3, {binding(4, ShaderStageFlagBits::FragmentBit, 2)}}, // count differs
    };
    auto merged = Aurel::mergeDescriptorSets(sets);
    EXPECT_FALSE(merged.valid);
    EXPECT_EQ(merged.errors,
              std::vector<std::string>{"Found multiple incompatible descriptor sets with set number = 3"});
    // One merged set 1 and two separate sets 3. Set 1 comes first although set 3 led the input,
    // and the conflict in set 3 does not stop set 1 from merging.
    ASSERT_EQ(merged.sets.size(), 3u);
    const auto& set1 = merged.sets[0];
    EXPECT_EQ(set1.set, 1u);
    ASSERT_EQ(set1.bindings.size(), 3u);
    EXPECT_EQ(set1.bindings[0].binding, 0u);
    EXPECT_EQ(set1.bindings[0].stages, ShaderStageFlagBits::VertexBit | ShaderStageFlagBits::GeometryBit);
    EXPECT_EQ(set1.bindings[1].binding, 1u);
    EXPECT_EQ(set1.bindings[2].stages, ShaderStageFlagBits::VertexBit | ShaderStageFlagBits::FragmentBit);
}

TEST(VertexFormatCheck, MatchesInputsByLocationAndFormat) {
    LogCapture log;
    auto vertex = Aurel::introspectShaderModule(testShader("introspection.vert"), true);
    ASSERT_TRUE(vertex);
    const auto standard = Aurel::standardVertexFormat();
    EXPECT_TRUE(Aurel::isCompatibleWithVertexFormat(vertex->inputVariables, &standard));
    // No vertex format at all is refused here because the shader does read attributes; the
    // index-only shader below accepts null.
    EXPECT_FALSE(Aurel::isCompatibleWithVertexFormat(vertex->inputVariables, nullptr));

    // Works on a copy, so the standard format stays intact for the next case.
    auto noTexCoord = standard;
    noTexCoord.attributes.pop_back();
    EXPECT_FALSE(Aurel::isCompatibleWithVertexFormat(vertex->inputVariables, &noTexCoord));

    auto wrongFormat = standard;
    // Going from three to four components is refused as well: formats must be equal, a wider one
    // does not do.
    wrongFormat.attributes[1].format = Format::R32G32B32A32_SFLOAT;
    EXPECT_FALSE(Aurel::isCompatibleWithVertexFormat(vertex->inputVariables, &wrongFormat));
    // The message prints formats as numbers: 106 is the R32G32B32_SFLOAT the shader expects, 109
    // the four-component format set just above.
    EXPECT_NE(log.text().find("shader program warning: Shader Attribute (name: normal, location: 1) expects "
                              "format: 106 but VertexFormat attribute at matching location has format: 109"),
              std::string::npos)
        << log.text();

    // A program that only reads gl_VertexIndex draws meshes without attributes.
    auto indexOnly = Aurel::introspectShaderModule(testShader("vertex_index_only.vert"), true);
    ASSERT_TRUE(indexOnly);
    EXPECT_TRUE(indexOnly->inputVariables.empty());
    const TarnGpu::VertexOptions empty;
    EXPECT_TRUE(Aurel::isCompatibleWithVertexFormat(indexOnly->inputVariables, &empty));
    EXPECT_TRUE(Aurel::isCompatibleWithVertexFormat(indexOnly->inputVariables, nullptr));
    // The name is skipped even where a parser reports the built-in as an input.
    EXPECT_TRUE(Aurel::isCompatibleWithVertexFormat({{"gl_VertexIndex", 0xffffffffu, Format(99)}}, &empty));
}

TEST(ShaderIntrospection, BrokenModulesLogAndGiveLessInformation) {
    LogCapture log;
    const auto code = testShader("introspection.vert");
    // Also guards the edits below, which write to words 3 and 5.
    ASSERT_GT(code.size(), 40u);
    EXPECT_FALSE(Aurel::introspectShaderModule({}, true));
    // Three words are fewer than the five of a SPIR-V header, and the first is not the SPIR-V
    // magic number.
    const std::vector<uint32_t> text = {0x706d6f63, 0x20657475, 0x6e69616d}; // "compute main"
    EXPECT_FALSE(Aurel::introspectShaderModule(text, true));
    EXPECT_NE(log.text().find("shader program warning: Shader Module Introspection Failed: -1"),
              std::string::npos)
        << log.text();

    // Every truncation either fails cleanly or yields what it could read.
    for (size_t words = 0; words < code.size(); words += 7) {
        // Steps of seven words start at an empty module and cut through header and instructions
        // alike without trying every length.
        std::vector<uint32_t> cut(code.begin(), code.begin() + words);
        auto info = Aurel::introspectShaderModule(cut, true);
        if (info) {
            // A cut module may still parse, but it must not report more inputs than the three of
            // the whole one.
            EXPECT_LE(info->inputVariables.size(), 3u);
        }
    }
    // A header whose bound is absurd, and an instruction longer than the module.
    auto badBound = code;
    // Word 3 of the header is the id bound, the upper limit for the ids used in the module.
    badBound[3] = 0xffffffffu;
    EXPECT_FALSE(Aurel::introspectShaderModule(badBound, true));
    auto longInstruction = code;
    // Word 5 starts the first instruction. Its upper half is the length in words, raised here to
    // 65535; the lower half, the opcode, is kept.
    longInstruction[5] = 0xffff0000u | (longInstruction[5] & 0xffffu);
    EXPECT_FALSE(Aurel::introspectShaderModule(longInstruction, true));
}

// The module without the instructions `drop` picks (opcode and first operands).
std::vector<uint32_t> withoutInstructions(const std::vector<uint32_t>& code,
                                          bool (*drop)(const uint32_t* instruction)) {
    // The five header words are copied as they are. The id bound may stay, since it is only an
    // upper limit and removing instructions cannot exceed it.
    std::vector<uint32_t> kept(code.begin(), code.begin() + 5);
    for (size_t at = 5; at < code.size();) {
        const size_t length = code[at] >> 16;
        // A length of zero would never advance the loop, and one past the end would read outside
        // the vector. Either ends the walk, and the rest is left out of the copy.
        if (length == 0 || at + length > code.size())
            break;
        // `drop` gets a pointer to the first word of the instruction and may read only the
        // operands that its opcode guarantees.
        if (!drop(&code[at]))
            kept.insert(kept.end(), code.begin() + at, code.begin() + at + length);
        at += length;
    }
    return kept;
}

bool isName(const uint32_t* instruction) {
    // The lower 16 bits hold the opcode, the upper 16 the length.
    const uint32_t opcode = instruction[0] & 0xffff;
    return opcode == 5 || opcode == 6; // OpName, OpMemberName
}

// Names, member decorations and Block decorations: structs the validator's
// core rules still accept, whose members have no offsets.
bool isNameOrLayout(const uint32_t* instruction) {
    const uint32_t opcode = instruction[0] & 0xffff;
    // OpDecorate stores its target in word 1 and the decoration in word 2, where 2 is Block and 3
    // is BufferBlock. Word 2 is read only once the opcode is known to be 71. Other decorations,
    // such as set and binding numbers, stay in the module.
    const bool blockDecoration = opcode == 71 && (instruction[2] == 2 || instruction[2] == 3);
    return isName(instruction) || opcode == 72 || blockDecoration; // OpMemberDecorate, OpDecorate Block
}

TEST(ShaderIntrospection, BlocksWithoutOffsetsAreRefused) {
    // Once crashed the parser: it looked up member offsets the module never gave.
    for (const char* name : {"introspection.vert", "introspection.frag"}) {
        // Adds the shader's name to any failure inside the loop, since both modules run through
        // the same checks.
        SCOPED_TRACE(name);
        const auto code = testShader(name);
        // Created anew for each shader, so each module is checked against its own capture.
        LogCapture log;
        EXPECT_FALSE(Aurel::introspectShaderModule(withoutInstructions(code, isNameOrLayout), true));
        EXPECT_NE(log.text().find("a block member has no offset"), std::string::npos) << log.text();

        // Without its names alone the module is as good as before.
        const auto named = Aurel::introspectShaderModule(code, true);
        // Names are optional debug information, so dropping only them must leave the push constant
        // ranges and the number of sets unchanged. This also shows that the refusal above comes
        // from the missing layout and not from the missing names.
        const auto unnamed = Aurel::introspectShaderModule(withoutInstructions(code, isName), true);
        ASSERT_TRUE(named && unnamed);
        // Equal sizes are asserted first because the loop indexes both lists together.
        ASSERT_EQ(unnamed->pushConstantRanges.size(), named->pushConstantRanges.size());
        for (size_t i = 0; i < named->pushConstantRanges.size(); ++i) {
            EXPECT_EQ(unnamed->pushConstantRanges[i].offset, named->pushConstantRanges[i].offset);
            EXPECT_EQ(unnamed->pushConstantRanges[i].size, named->pushConstantRanges[i].size);
        }
        ASSERT_EQ(unnamed->descriptorSets.size(), named->descriptorSets.size());
    }
}

} // namespace
