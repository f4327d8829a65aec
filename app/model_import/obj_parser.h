#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string>
#include <vector>

namespace all {

// One corner of a face, its indices resolved to 0-based positions in the
// document's arrays and checked against them.
struct ObjCorner {
    static constexpr std::uint32_t kAbsent = UINT32_MAX;
    std::uint32_t position = 0;
    std::uint32_t texCoord = kAbsent;
    std::uint32_t normal = kAbsent;
    bool operator==(const ObjCorner&) const = default;
};

// A line that changes which materials the faces after it use, with the
// number of faces of its part that came before it.
struct ObjDirective {
    enum class Kind { MaterialLibrary, UseMaterial };
    Kind kind;
    // "mtllib": the line's file names as written; "usemtl": the name.
    std::string text;
    std::size_t facesBefore = 0;
};

// The faces of one stretch of the file, in file order. Only faces of three
// or more corners whose indices all name elements of the file are kept.
struct ObjFaces {
    std::vector<ObjCorner> corners;
    std::vector<std::uint32_t> cornerCounts; // per face
    std::vector<ObjDirective> directives;
};

// The geometry of an OBJ file: every "v", "vt" and "vn" in file order (v as
// written, not yet flipped), and the faces in parts that follow each other.
struct ObjDocument {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> texCoords;
    std::vector<glm::vec3> normals;
    std::vector<ObjFaces> parts;
    // Faces left out, by reason.
    std::uint64_t fewerThanThreeCorners = 0;
    std::uint64_t outOfRange = 0;
    std::uint64_t unreadable = 0;
    bool cancelled = false;
};

struct ObjParseOptions {
    // Polled between lines; once set, parsing stops with `cancelled`.
    const std::atomic<bool>* cancel = nullptr;
    // The file is split at line ends into parts of about this size, parsed
    // side by side; the result does not depend on it.
    std::size_t partBytes = 1u << 20;
};

// Reads the geometry of OBJ text: lines end at LF, CR or CR LF; "#" starts a
// comment line; a line's text ends at a NUL. An index is 1-based, or
// negative to count back from the last element read before it, and must name
// an element the file has. Numbers that do not read are 0, as in other OBJ
// readers. Other statements (groups, smoothing, lines, points) are skipped.
ObjDocument parseObj(std::span<const unsigned char> bytes, const ObjParseOptions& options = {});

} // namespace all
