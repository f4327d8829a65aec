#pragma once

#include "Aurel/formats/mesh_data.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Aurel {

// Reads a Wavefront OBJ file into one indexed triangle list in the standard
// vertex layout: every face corner becomes a vertex of its position, normal and
// texture coordinate (u, 1 - v), and corners equal in all eight floats share
// one vertex. Polygons are triangulated; points and lines are not part of a
// mesh and are skipped, and so is a face whose position index points outside
// the file's positions. A corner without a usable normal gets its face's
// normal, one without a usable texture coordinate gets (0, 0).
//
// Throws std::runtime_error "Cannot open file [<path>]\n" when the file cannot
// be opened; returns nothing when the OBJ reader rejects the contents, so the
// caller can leave its mesh as it was. Materials are not read.
std::optional<MeshData> loadObjFile(const std::string& path);

// The same for OBJ text already in memory (no file, no error to throw).
std::optional<MeshData> parseObj(const std::string& text);

// One object or group of an OBJ file (its "o" or "g" line), with vertices of
// its own, so that it can be drawn and picked on its own.
struct ObjGroup {
    std::string name;
    MeshData mesh;
};

// The file's triangles group by group, in file order, read as loadObjFile()
// reads them; a group without a triangle is left out, and a file without
// groups gives one group of everything. Same failures as loadObjFile().
std::optional<std::vector<ObjGroup>> loadObjGroups(const std::string& path);
std::optional<std::vector<ObjGroup>> parseObjGroups(const std::string& text);
// The same for a file's bytes already in memory, read where they lie.
std::optional<std::vector<ObjGroup>> parseObjGroups(std::span<const unsigned char> bytes);

} // namespace Aurel
