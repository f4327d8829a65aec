// The OBJ parser: split into parts of any size it reads the same document as
// in one piece, and every face it keeps names elements the file has.
#include "model_import/obj_parser.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// The span borrows the string's bytes, so the string has to outlive the parse. Calls that pass a
// literal make a temporary string, which lives until the end of the full expression and so until
// parseObj has returned.
std::span<const unsigned char> bytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Binary mode keeps CR LF pairs as they stand in the file. A file that can't be opened gives an
// empty string rather than an error, so the caller has to check for that.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The faces of every part as one list, with the directives at their place.
struct Flat {
    // Corners of successive faces stand end to end without a separator. cornerCounts tells where a
    // face stops: counts 3 and 4 mean corners 0 to 2, then 3 to 6.
    std::vector<all::ObjCorner> corners;
    std::vector<std::uint32_t> cornerCounts;
    // The number is the count of faces before the directive in the whole document, which makes
    // documents cut at different places comparable.
    std::vector<std::pair<std::size_t, std::string>> directives;
};

Flat flatten(const all::ObjDocument& document) {
    Flat flat;
    for (const all::ObjFaces& part : document.parts) {
        // Directives go first, while cornerCounts still holds just the faces of earlier parts.
        // facesBefore counts within its own part: after a part with 2 faces, a directive at 0 in
        // the next one lands at 2. Adding this part's faces first would shift it by their number.
        for (const all::ObjDirective& d : part.directives)
            flat.directives.emplace_back(
                flat.cornerCounts.size() + d.facesBefore,
                (d.kind == all::ObjDirective::Kind::UseMaterial ? "usemtl " : "mtllib ") + d.text);
        flat.corners.insert(flat.corners.end(), part.corners.begin(), part.corners.end());
        flat.cornerCounts.insert(flat.cornerCounts.end(), part.cornerCounts.begin(), part.cornerCounts.end());
    }
    return flat;
}

// Five faces are kept, with 3 + 3 + 4 + 3 + 3 = 16 corners, and three are dropped, one for each
// counter. The fifth vertex stands between faces so that -1 means index 3 before it and index 4
// after it. Added lines can move the corner numbers and counts that the tests below expect.
const char* const kMixed = "# a comment\r\n"
                           "mtllib a.mtl\n"
                           "v 0 0 0\r\nv 1 0 0\rv 1 1 0\n\tv 0 1 0 0.5 0.5 0.5\n"
                           "vt 0 0\nvt 1 0\nvn 0 0 1\n"
                           "g first\nusemtl A\n"
                           "f 1/1/1 2/2/1 3/2/1\n"
                           "f -4 -3 -1\n"
                           "usemtl B\n"
                           "f 1//1 3//1 4//1 2//1\n"
                           "v 2 2 2\n"
                           "f -1 -2 -3\n"
                           "f 1 2\n"
                           "f 1 2 9\n"
                           "f 1 2 x\n"
                           "f 5 1 2"; // no line end at the end

TEST(ObjParser, PartsOfAnySizeReadTheSameDocument) {
    const std::string terrain = fileText(DUOSCOPE_SCENE_DIR "/terrain.obj");
    ASSERT_FALSE(terrain.empty());
    for (const std::string& text : {std::string(kMixed), terrain}) {
        // One byte more than the text has, so that it fits into a single part. The assertion after
        // it makes sure the reference really is an uncut parse.
        const all::ObjDocument whole = all::parseObj(bytesOf(text), {.partBytes = text.size() + 1});
        ASSERT_EQ(whole.parts.size(), 1u);
        const Flat expected = flatten(whole);
        for (std::size_t partBytes : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
            if (text.size() / partBytes > 100000)
                continue; // a part per line of the terrain proves nothing more
            const all::ObjDocument split = all::parseObj(bytesOf(text), {.partBytes = partBytes});
            // At 4096 bytes kMixed still fits into one part, so a split can be demanded just of
            // texts longer than the part size. Without this check the comparison could pass with
            // nothing having been cut.
            if (text.size() > partBytes) {
                EXPECT_GT(split.parts.size(), 1u);
            }
            // Floats are compared exactly, since the same digits must give the same value wherever
            // the cuts fall. A NaN in either text would fail here, being unequal to itself.
            EXPECT_EQ(split.positions, whole.positions) << partBytes;
            EXPECT_EQ(split.texCoords, whole.texCoords) << partBytes;
            EXPECT_EQ(split.normals, whole.normals) << partBytes;
            const Flat flat = flatten(split);
            // Corners hold resolved indices, so a relative index in a later part matches just when
            // the elements of the parts before it were counted in.
            EXPECT_EQ(flat.corners, expected.corners) << partBytes;
            EXPECT_EQ(flat.cornerCounts, expected.cornerCounts) << partBytes;
            EXPECT_EQ(flat.directives, expected.directives) << partBytes;
            EXPECT_EQ(split.fewerThanThreeCorners, whole.fewerThanThreeCorners);
            EXPECT_EQ(split.outOfRange, whole.outOfRange);
            EXPECT_EQ(split.unreadable, whole.unreadable);
        }
    }
}

TEST(ObjParser, MixedLineEndsRelativeIndicesAndDirectives) {
    // Parts this small put faces far from their vertices, so -4 has to reach back across part
    // borders.
    const all::ObjDocument document = all::parseObj(bytesOf(kMixed), {.partBytes = 16});
    ASSERT_EQ(document.positions.size(), 5u);
    EXPECT_EQ(document.positions[2], glm::vec3(1, 1, 0)) << "a lone CR ends a line";
    EXPECT_EQ(document.positions[3], glm::vec3(0, 1, 0)) << "colours after a vertex are not read";
    const Flat flat = flatten(document);
    // An assertion rather than an expectation, because the lines below index into corners without
    // a bounds check, up to 12.
    ASSERT_EQ(flat.cornerCounts, (std::vector<std::uint32_t>{3, 3, 4, 3, 3}));
    constexpr std::uint32_t kNo = all::ObjCorner::kAbsent;
    // The second corner of "f 1/1/1 2/2/1 3/2/1": the file counts from 1 and the document from 0,
    // so 2/2/1 becomes 1, 1, 0.
    EXPECT_EQ(flat.corners[1], (all::ObjCorner{1, 1, 0}));
    // -4 -3 -1 after four vertices; -1 -2 -3 after the fifth.
    EXPECT_EQ(flat.corners[3], (all::ObjCorner{0, kNo, kNo}));
    EXPECT_EQ(flat.corners[5], (all::ObjCorner{3, kNo, kNo}));
    // Six corners precede the quad, whose first is 1//1. The empty middle field gives kAbsent, not
    // index 0, which would name a real texture coordinate.
    EXPECT_EQ(flat.corners[6], (all::ObjCorner{0, kNo, 0}));
    // Corners 10 to 12 are "-1 -2 -3" with five vertices read: 5 - 1 = 4 and 5 - 3 = 2.
    EXPECT_EQ(flat.corners[10], (all::ObjCorner{4, kNo, kNo}));
    EXPECT_EQ(flat.corners[12], (all::ObjCorner{2, kNo, kNo}));
    // Both directives before the first face have 0, in file order, and "usemtl B" follows two
    // faces. The "g first" line leaves no entry.
    EXPECT_EQ(flat.directives, (std::vector<std::pair<std::size_t, std::string>>{
                                   {0, "mtllib a.mtl"}, {0, "usemtl A"}, {2, "usemtl B"}}));
    EXPECT_EQ(document.fewerThanThreeCorners, 1u);
    EXPECT_EQ(document.outOfRange, 1u);
    EXPECT_EQ(document.unreadable, 1u);
}

// One face after three vertices, two texture coordinates and a normal: kept,
// or left out for its reason.
struct FaceCase {
    const char* name;
    // A view with its own length, because one case has a NUL inside that would end a plain C
    // string early.
    std::string_view face;
    // The number is the counter's place in the test's array plus one, so the order there and here
    // must stay the same.
    int kept; // 1 kept, else which counter: 2 fewer corners, 3 out of range, 4 unreadable
};

class Faces : public testing::TestWithParam<FaceCase> {};

TEST_P(Faces, AreKeptOnlyWhenEveryCornerNamesAnElement) {
    const std::string text =
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n" + std::string(GetParam().face) + "\n";
    const all::ObjDocument document = all::parseObj(bytesOf(text));
    // Exactly one of the four may be 1. "f 1 2" has kept = 2 and expects 0, 1, 0, 0, so a face
    // that is dropped for two reasons at once fails as well.
    const std::uint64_t counters[] = {document.parts.at(0).cornerCounts.size(),
                                      document.fewerThanThreeCorners, document.outOfRange,
                                      document.unreadable};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(counters[i], i + 1 == GetParam().kept ? 1u : 0u) << GetParam().face << " counter " << i;
}

// Limits follow from the three vertices: 4 is past the end and -4 gives 3 - 4 = -1. 4294967297 is
// 2^32 + 1 and would pass as 1 if cut to 32 bits. An unreadable corner drops the whole face, even
// after three good ones as in TrailingComment. Names become part of the test names, so they have
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Faces,
    testing::Values(
        FaceCase{"Plain", "f 1 2 3", 1}, FaceCase{"AllForms", "f 1/1/1 2//1 3/2", 1},
        FaceCase{"EmptyFieldsAreAbsent", "f 1/ 2// 3/2/", 1}, FaceCase{"RelativeToTheStart", "f -3 -2 -1", 1},
        FaceCase{"SpacesAndTabs", "f\t1 \t2  3 ", 1}, FaceCase{"ExplicitPlus", "f +1 +2 +3", 1},
        FaceCase{"TwoCorners", "f 1 2", 2}, FaceCase{"NoCorner", "f ", 2},
        FaceCase{"CutByNul", std::string_view("f 1 2\0 3", 8), 2},
        FaceCase{"CutByCarriageReturn", "f 1 2\r3", 2}, FaceCase{"ZeroPosition", "f 0 1 2", 3},
        FaceCase{"PastTheLastVertex", "f 1 2 4", 3}, FaceCase{"BeforeTheFirstVertex", "f -4 1 2", 3},
        FaceCase{"TexCoordPastTheEnd", "f 1/3 2/1 3/1", 3}, FaceCase{"NormalPastTheEnd", "f 1//2 2 3", 3},
        FaceCase{"HugeIndex", "f 1 2 99999999999999999999999", 3},
        FaceCase{"HugeNegative", "f 1 2 -4294967296", 3},
        FaceCase{"IndexWrappingTo1In32Bits", "f 4294967297 2 3", 3}, FaceCase{"FormFeed", "f 1 2\f3", 4},
        FaceCase{"Letters", "f 1 2 a", 4}, FaceCase{"FourFields", "f 1/1/1/1 2 3", 4},
        FaceCase{"Fraction", "f 1 2 3.0", 4}, FaceCase{"LoneSign", "f 1 2 -", 4},
        FaceCase{"TrailingComment", "f 1 2 3 # tri", 4},
        FaceCase{"ContinuedOnTheNextLine", "f 1 2 \\\n3", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjParser, ForwardReferencesNameLaterVertices) {
    // The indices are beyond the vertices read so far but within the file's total, so the range
    // check has to use the final counts.
    const all::ObjDocument document = all::parseObj(bytesOf("f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"));
    EXPECT_EQ(document.parts.at(0).cornerCounts.size(), 1u);
}

TEST(ObjParser, NumbersAsOtherReadersHaveThem) {
    const all::ObjDocument document =
        all::parseObj(bytesOf("v +1.5 -2e1 .25\nv 1x 2\nv abc 1e-60 3\nv 1e60 -1e60 nan\nvt 0.5\nvn 1 2 3 4\n"
                              "v 1e400 -1.5e-400 -3.5e39\n"));
    // Lines with unreadable or missing numbers still add a vertex. Skipping one would renumber the
    // vertices after it and make faces point at the wrong ones.
    ASSERT_EQ(document.positions.size(), 5u);
    EXPECT_EQ(document.positions[0], glm::vec3(1.5f, -20.0f, 0.25f));
    // The part that reads, a missing coordinate 0.
    EXPECT_EQ(document.positions[1], glm::vec3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(document.positions[2], glm::vec3(0.0f, 0.0f, 3.0f));
    // Too large for a float: infinite, for the scene's checks to refuse.
    EXPECT_TRUE(std::isinf(document.positions[3].x) && document.positions[3].x > 0);
    EXPECT_TRUE(std::isinf(document.positions[3].y) && document.positions[3].y < 0);
    EXPECT_TRUE(std::isnan(document.positions[3].z));
    // Beyond a double as well: the exponent says which way.
    EXPECT_TRUE(std::isinf(document.positions[4].x) && document.positions[4].x > 0);
    // Too small even for a double, so it becomes zero; the comparison holds for -0 too.
    EXPECT_EQ(document.positions[4].y, 0.0f);
    EXPECT_TRUE(std::isinf(document.positions[4].z) && document.positions[4].z < 0);
    EXPECT_EQ(document.texCoords.at(0), glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(document.normals.at(0), glm::vec3(1, 2, 3));
}

TEST(ObjParser, StatementsNeedABlankAfterTheirName) {
    const all::ObjDocument document =
        all::parseObj(bytesOf("v\nv1 2 3\nvertex 1 2 3\nvtx 1\nusemtlA\n  # v 1 2 3\nv 4 5 6\n"));
    // Just the last line counts. A bare "v" with the line end right after it adds no vertex, not
    // even one at the origin.
    ASSERT_EQ(document.positions.size(), 1u);
    EXPECT_EQ(document.positions[0], glm::vec3(4, 5, 6));
    EXPECT_TRUE(document.texCoords.empty());
    EXPECT_TRUE(document.parts.at(0).directives.empty());
}

TEST(ObjParser, StopsWhenCancelled) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "v 0 0 0\n";
    std::atomic<bool> cancel{true};
    // The text has 160000 bytes: the first size holds it in one part, the second needs about 40.
    // Cancelling has to work in both.
    for (std::size_t partBytes : {std::size_t(1) << 20, std::size_t(4096)})
        EXPECT_TRUE(all::parseObj(bytesOf(text), {.cancel = &cancel, .partBytes = partBytes}).cancelled);
    // A flag that is given but not set must not stop the parse.
    cancel = false;
    EXPECT_FALSE(all::parseObj(bytesOf(text), {.cancel = &cancel}).cancelled);
}

} // namespace
