// The importer's OBJ parser on its own: whatever the text, the document read
// in parts of a few bytes (their size from the first byte) is the one read
// in one piece, and every corner it keeps names an element it holds.
#include "model_import/obj_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Aborts instead of using assert, so a broken rule still stops the run in builds that define
// NDEBUG.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Corners of a part lie in one flat list that cornerCounts cuts into faces, so the counts must add
// up to exactly its length: counts 3 and 4 need 7 corners.
void checkCorners(const all::ObjDocument& document) {
    for (const all::ObjFaces& part : document.parts) {
        std::size_t corners = 0;
        for (std::uint32_t count : part.cornerCounts) {
            check(count >= 3);
            corners += count;
        }
        check(corners == part.corners.size());
        // Indices are zero-based into the lists of the whole document, not of the part. Only
        // texCoord and normal may be kAbsent; a position is required.
        for (const all::ObjCorner& c : part.corners) {
            check(c.position < document.positions.size());
            check(c.texCoord == all::ObjCorner::kAbsent || c.texCoord < document.texCoords.size());
            check(c.normal == all::ObjCorner::kAbsent || c.normal < document.normals.size());
        }
    }
}

// Bitwise, so that NaN read in both equals itself.
template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    // The empty case is answered first because data() of an empty vector may be null, which memcmp
    // must not be given.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Gives 1 to 64, never zero: a first byte of 200 makes parts of 9 bytes.
    const std::size_t partBytes = 1 + data[0] % 64;
    const std::span<const unsigned char> text(data + 1, size - 1);
    // The part size exceeds the text's size - 1 bytes, so this reading is the uncut reference.
    const all::ObjDocument whole = all::parseObj(text, {.partBytes = size + 1});
    const all::ObjDocument split = all::parseObj(text, {.partBytes = partBytes});
    checkCorners(whole);
    checkCorners(split);
    check(sameBits(whole.positions, split.positions));
    check(sameBits(whole.texCoords, split.texCoords));
    check(sameBits(whole.normals, split.normals));
    check(whole.fewerThanThreeCorners == split.fewerThanThreeCorners);
    check(whole.outOfRange == split.outOfRange && whole.unreadable == split.unreadable);
    std::vector<all::ObjCorner> corners;
    std::vector<std::uint32_t> counts;
    std::vector<std::pair<std::size_t, std::string>> directives;
    for (const all::ObjFaces& part : split.parts) {
        // facesBefore counts within its own part. Adding the faces joined so far makes it
        // document-wide: after a part of 5 faces, 2 becomes 7. This must therefore run before this
        // part's counts are appended.
        for (const all::ObjDirective& d : part.directives)
            directives.emplace_back(counts.size() + d.facesBefore, d.text);
        corners.insert(corners.end(), part.corners.begin(), part.corners.end());
        counts.insert(counts.end(), part.cornerCounts.begin(), part.cornerCounts.end());
    }
    // With no parts at all, the joined lists must be empty too.
    const all::ObjFaces* one = whole.parts.empty() ? nullptr : &whole.parts.front();
    check(corners == (one ? one->corners : std::vector<all::ObjCorner>{}));
    check(counts == (one ? one->cornerCounts : std::vector<std::uint32_t>{}));
    std::vector<std::pair<std::size_t, std::string>> expected;
    if (one)
        for (const all::ObjDirective& d : one->directives)
            expected.emplace_back(d.facesBefore, d.text);
    check(directives == expected);
    return 0;
}
