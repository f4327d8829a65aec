// The strict reading of the reader program's answer: a scene comes back as
// it was sent, and every cut, count, flag or image the child could get wrong
// is refused before anything is allocated for it.
#include "model_import/model_importer.h"
#include "model_import/reader_messages.h"
#include "model_import/scene_encoding.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Encodes a small sample scene, then damages the bytes, changes the scene behind them or lowers
// the limits, and expects decodeImportedScene to refuse the result with a telling error. Untouched
// bytes must give the same scene back. The byte offsets in the cases are counted by hand from the
// sample's contents and the encoding's field order, so a change to either moves them. The
// ReaderMessages tests cover the layer around the scene: messages cut out of a byte stream, and
// the answer carried in one.
all::ImportedScene sample() {
    all::ImportedScene scene;
    all::ImportedMesh& mesh = scene.meshes.emplace_back();
    mesh.name = "quad";
    all::ImportedPrimitive& p = mesh.primitives.emplace_back();
    p.positions = {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
    p.normals.assign(3, glm::vec3(0.0f, 0.0f, 1.0f));
    // Set 1 is filled and set 0 left empty, so a decoder that mixed up the two sets would show.
    p.texCoords[1] = {glm::vec2(0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, 1.0f)};
    p.colors.assign(3, glm::vec4(0.5f));
    p.indices = {0, 1, 2};
    p.material = 0;
    all::ImportedMaterial& material = scene.materials.emplace_back();
    material.name = "red";
    material.baseColorFactor = glm::vec4(1.0f, 0.0f, 0.0f, 0.5f);
    material.baseColorTexture.image = 0;
    material.baseColorTexture.rotation = 0.25f;
    material.baseColorTexture.sampler = {all::ImportedWrap::ClampToEdge, all::ImportedWrap::MirroredRepeat,
                                         all::ImportedFilter::Nearest,
                                         all::ImportedFilter::NearestMipmapLinear};
    material.alphaMode = all::ImportedAlphaMode::Blend;
    material.doubleSided = true;
    // One pixel wide and two high at four bytes a pixel: 1 * 2 * 4 = 8 bytes. The unequal sides
    // expose a swap of width and height, and ImageBudget's limit of 7 is one byte short.
    scene.images.push_back({"dot.png", 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}});
    scene.nodes.push_back({"root", -1, glm::mat4(2.0f), -1});
    scene.nodes.push_back({"child", 0, glm::mat4(1.0f), 0});
    return scene;
}

std::vector<unsigned char> encoded(const all::ImportedScene& scene) {
    std::vector<unsigned char> bytes;
    all::encodeImportedScene(scene, bytes);
    return bytes;
}

TEST(SceneEncoding, AScenePassesUnchanged) {
    const all::ImportedScene scene = sample();
    std::string error;
    const std::optional<all::ImportedScene> back = all::decodeImportedScene(encoded(scene), {}, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->nodes.size(), 2u);
    EXPECT_EQ(back->nodes[1].name, "child");
    EXPECT_EQ(back->nodes[1].parent, 0);
    EXPECT_EQ(back->nodes[0].local, glm::mat4(2.0f));
    const all::ImportedPrimitive& p = back->meshes.at(0).primitives.at(0);
    EXPECT_EQ(p.positions, scene.meshes[0].primitives[0].positions);
    EXPECT_EQ(p.normals, scene.meshes[0].primitives[0].normals);
    EXPECT_TRUE(p.texCoords[0].empty());
    EXPECT_EQ(p.texCoords[1], scene.meshes[0].primitives[0].texCoords[1]);
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    const all::ImportedMaterial& m = back->materials.at(0);
    EXPECT_EQ(m.name, "red");
    EXPECT_EQ(m.baseColorFactor, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(m.baseColorTexture.rotation, 0.25f);
    EXPECT_EQ(m.baseColorTexture.sampler, scene.materials[0].baseColorTexture.sampler);
    EXPECT_EQ(m.normalTexture.sampler, all::ImportedSampler{});
    EXPECT_EQ(m.alphaMode, all::ImportedAlphaMode::Blend);
    EXPECT_TRUE(m.doubleSided);
    EXPECT_FALSE(m.unlit);
    EXPECT_EQ(back->images.at(0).rgba, scene.images[0].rgba);
    EXPECT_EQ(back->images[0].height, 2);
}

// Tries every proper prefix of the encoding, from no bytes to all but the last. A decoder that
// took the end of its input for an empty list or a default value would accept one of them.
TEST(SceneEncoding, EveryCutIsRefused) {
    const std::vector<unsigned char> bytes = encoded(sample());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        std::string error;
        EXPECT_FALSE(all::decodeImportedScene({bytes.data(), size}, {}, error)) << "cut at " << size;
        EXPECT_FALSE(error.empty());
    }
}

// One way to get an answer refused. breakIt edits the encoded sample in place or replaces it, and
// fault needs only to occur somewhere in the decoder's error. Cases that leave out limits get the
// defaults.
struct Broken {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> breakIt;
    const char* fault;
    all::ImportLimits limits = {};
};

class BrokenScene : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenScene, IsRefusedWithItsFault) {
    std::vector<unsigned char> bytes = encoded(sample());
    GetParam().breakIt(bytes);
    std::string error;
    EXPECT_FALSE(all::decodeImportedScene(bytes, GetParam().limits, error));
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

// Overwrites eight bytes from the given offset in the machine's own byte order. memcpy allows an
// offset that is not aligned, such as the 44 of HugePositionCount; the caller has to keep all
// eight bytes within the buffer.
void setCount(std::vector<unsigned char>& bytes, std::size_t at, std::uint64_t count) {
    std::memcpy(bytes.data() + at, &count, sizeof count);
}
// The node count follows the magic and the version.
void setNodeCount(std::vector<unsigned char>& bytes, std::uint64_t count) {
    setCount(bytes, 8, count);
}

// Changes the scene before it is encoded, for values that are easier to set in a field than to
// find in the bytes. This relies on the encoder writing what it is given, bad enum values and
// mismatched sizes included, since the refusal is the decoder's to make.
std::vector<unsigned char> encodedWith(const std::function<void(all::ImportedScene&)>& change) {
    all::ImportedScene scene = sample();
    change(scene);
    return encoded(scene);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BrokenScene,
    ::testing::Values(
        Broken{"Magic", [](auto& b) { b[0] ^= 1; }, "no scene of this program's"},
        Broken{"TrailingByte", [](auto& b) { b.push_back(0); }, "1 bytes after the scene"},
        Broken{"HugeNodeCount", [](auto& b) { setNodeCount(b, 1ull << 60); },
               "that the bytes left cannot hold"},
        // Without nodes the mesh count comes next, then the mesh's name
        // ("quad"), its primitive count and the count of its positions.
        Broken{"HugeMeshCount",
               [](auto& b) {
                   b = encodedWith([](auto& s) { s.nodes.clear(); });
                   // The header takes bytes 0 to 7 and the node count, now zero, 8 to 15. A count
                   // of 2^61 times eight bytes is 2^64, which wraps to zero in 64 bits, so a check
                   // that multiplied first could let it through.
                   setCount(b, 16, 1ull << 61);
               },
               "that the bytes left cannot hold"},
        Broken{"HugePositionCount",
               [](auto& b) {
                   b = encodedWith([](auto& s) { s.nodes.clear(); });
                   // Comes to 44: 16 up to the mesh count, 8 for that count, 8 for the name's
                   // length, 4 for its letters and 8 for the primitive count.
                   setCount(b, 16 + 8 + 8 + 4 + 8, 1ull << 59);
               },
               "that the bytes left cannot hold"},
        Broken{"NodesPastTheLimit", [](auto& b) { setNodeCount(b, 2); }, "cannot hold",
               all::ImportLimits{.maxNodes = 1}},
        Broken{"AlphaMode",
               [](auto& b) {
                   b = encodedWith([](auto& s) { s.materials[0].alphaMode = all::ImportedAlphaMode(7); });
               },
               "an alpha mode of 7"},
        Broken{"WrapS",
               [](auto& b) {
                   b = encodedWith(
                       [](auto& s) { s.materials[0].baseColorTexture.sampler.wrapS = all::ImportedWrap(3); });
               },
               "a wrap mode of 3"},
        Broken{"WrapT",
               [](auto& b) {
                   b = encodedWith([](auto& s) {
                       s.materials[0].emissiveTexture.sampler.wrapT = all::ImportedWrap(200);
                   });
               },
               "a wrap mode of 200"},
        // Magnification has no mipmap forms.
        Broken{"MagnifiedWithAMipmap",
               [](auto& b) {
                   // LinearMipmapLinear is 5, a real filter that minification may use, so a check
                   // of the enum's range alone would not refuse it here.
                   b = encodedWith([](auto& s) {
                       s.materials[0].baseColorTexture.sampler.magFilter =
                           all::ImportedFilter::LinearMipmapLinear;
                   });
               },
               "a filter of 5"},
        Broken{"MinFilter",
               [](auto& b) {
                   b = encodedWith([](auto& s) {
                       s.materials[0].normalTexture.sampler.minFilter = all::ImportedFilter(6);
                   });
               },
               "a filter of 6"},
        Broken{"Flag",
               [](auto& b) {
                   b = encodedWith([](auto& s) { s.materials[0].name = "flag"; });
                   // doubleSided and unlit are the material's last two bytes,
                   // before the image count and the one image.
                   const std::size_t image = 8 + 8 + 7 + 4 + 4 + 8 + 8;
                   // No bool can hold 2, so the byte is changed after encoding. The image part
                   // comes to 47 bytes, which puts doubleSided at size - 49; counting from the end
                   // keeps the place right whatever the material's name.
                   b[b.size() - image - 2] = 2;
               },
               "a flag of 2"},
        Broken{"ImageSide", [](auto&) {}, "an image of 1x2", all::ImportLimits{.maxImageSide = 1}},
        Broken{"ImageBudget", [](auto&) {}, "images past the decoded limit",
               all::ImportLimits{.maxDecodedImageBytes = 7}},
        Broken{"ImagePixels", [](auto& b) { b = encodedWith([](auto& s) { s.images[0].rgba.pop_back(); }); },
               "pixels do not match its size"},
        Broken{"ZeroWidth", [](auto& b) { b = encodedWith([](auto& s) { s.images[0].width = 0; }); },
               "an image of 0x2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeds the stream one byte at a time, the smallest pieces there can be, and drains next() after
// each. The three-byte message and the empty one must come out in the order they were sent, with
// nothing left over.
TEST(ReaderMessages, ArriveWholeWhateverTheirPieces) {
    std::vector<unsigned char> stream;
    const unsigned char first[] = {1, 2, 3};
    all::appendReaderMessage(stream, all::ReaderMessageKind::Progress, first);
    all::appendReaderMessage(stream, all::ReaderMessageKind::Answer, {});
    all::ReaderMessageAssembler assembler(16);
    std::vector<all::ReaderMessage> messages;
    for (unsigned char byte : stream) {
        assembler.feed({&byte, 1});
        while (std::optional<all::ReaderMessage> message = assembler.next())
            messages.push_back(std::move(*message));
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, all::ReaderMessageKind::Progress);
    EXPECT_EQ(messages[0].payload, std::vector<unsigned char>(first, first + 3));
    EXPECT_EQ(messages[1].kind, all::ReaderMessageKind::Answer);
    EXPECT_TRUE(messages[1].payload.empty());
    EXPECT_FALSE(assembler.partial());
}

// Feeds only a header that announces 17 bytes to an assembler bounded at 16. No payload follows,
// so the fault can come only from the announced length.
TEST(ReaderMessages, ALengthPastTheBoundIsAFaultBeforeItsBytes) {
    std::vector<unsigned char> header;
    all::appendReaderMessageHeader(header, all::ReaderMessageKind::Answer, 17);
    all::ReaderMessageAssembler assembler(16);
    assembler.feed(header);
    EXPECT_FALSE(assembler.next());
    EXPECT_EQ(assembler.fault(), "a message of 17 bytes, more than 16 may be");
}

// An answer with a reason and no scene has to come back with its warning and that reason. The same
// bytes with one more at the end are then refused, which shows that the decoder accounts for its
// whole input.
TEST(ReaderMessages, AnAnswerCarriesItsWarningsAndOneOfSceneOrReason) {
    all::ReaderAnswer answer;
    answer.warnings = {"left out a.png: no such file"};
    answer.error = "the file does not read";
    std::string fault;
    const std::vector<unsigned char> bytes = all::encodeReaderAnswer(answer);
    const std::optional<all::ReaderAnswer> back = all::decodeReaderAnswer(bytes, fault);
    ASSERT_TRUE(back) << fault;
    EXPECT_EQ(back->warnings, answer.warnings);
    EXPECT_EQ(back->error, answer.error);
    // A refusal's reason may not be empty, nor anything follow it.
    std::vector<unsigned char> trailing = bytes;
    trailing.push_back('x');
    EXPECT_FALSE(all::decodeReaderAnswer(trailing, fault));
    EXPECT_EQ(fault, "1 bytes after the answer");
}

} // namespace
