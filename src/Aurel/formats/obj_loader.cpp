#include "Aurel/formats/obj_loader.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <glm/geometric.hpp>
#include <sstream>
#include <stdexcept>
#include <tiny_obj_loader.h>
#include <unordered_map>

namespace Aurel {

namespace {

// Vertices are shared when all eight floats compare equal, so the hash must
// agree with float comparison: -0 and +0 hash alike. A NaN never equals
// itself, which only means such a vertex is never shared.
struct VertexKeyHash {
    size_t operator()(const Vertex& v) const noexcept {
        const float floats[8] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                                 v.normal.y,   v.normal.z,   v.texCoord.x, v.texCoord.y};
        uint64_t h = 1469598103934665603ull;
        for (float f : floats) {
            h ^= f == 0.0f ? 0u : std::bit_cast<uint32_t>(f);
            h *= 1099511628211ull;
        }
        return size_t(h);
    }
};

struct VertexKeyEqual {
    bool operator()(const Vertex& a, const Vertex& b) const noexcept {
        return a.position == b.position && a.normal == b.normal && a.texCoord == b.texCoord;
    }
};

// Looks up element `index` of a flat array of `width`-float tuples; false when
// the index is negative (tinyobjloader's "absent") or past the end.
bool tupleAt(const std::vector<tinyobj::real_t>& array, int index, size_t width,
             const tinyobj::real_t*& out) {
    if (index < 0 || size_t(index) >= array.size() / width)
        return false;
    out = array.data() + size_t(index) * width;
    return true;
}

class Assembler {
public:
    explicit Assembler(const tinyobj::attrib_t& attrib)
        : m_attrib(attrib) {}

    void addShape(const tinyobj::mesh_t& mesh) {
        // At most one vertex and exactly one index per corner: grown once, the
        // table is never rehashed and the arrays never copied while they fill.
        m_indexOf.reserve(m_indexOf.size() + mesh.indices.size());
        m_mesh.vertices.reserve(m_mesh.vertices.size() + mesh.indices.size());
        m_mesh.indices.reserve(m_mesh.indices.size() + mesh.indices.size());
        size_t first = 0;
        for (unsigned int cornerCount : mesh.num_face_vertices) {
            if (cornerCount > mesh.indices.size() - first)
                return; // the face list claims more corners than there are
            if (cornerCount == 3)
                addTriangle(&mesh.indices[first]);
            first += cornerCount;
        }
    }

    MeshData take() { return std::move(m_mesh); }

private:
    void addTriangle(const tinyobj::index_t* corners) {
        glm::vec3 positions[3];
        for (int i = 0; i < 3; ++i) {
            const tinyobj::real_t* p = nullptr;
            if (!tupleAt(m_attrib.vertices, corners[i].vertex_index, 3, p))
                return;
            positions[i] = {p[0], p[1], p[2]};
        }
        const glm::vec3 cross = glm::cross(positions[1] - positions[0], positions[2] - positions[0]);
        const float length = glm::length(cross);
        const glm::vec3 faceNormal = length > 0.0f ? cross / length : glm::vec3(0.0f);

        for (int i = 0; i < 3; ++i) {
            Vertex vertex{.position = positions[i], .normal = faceNormal, .texCoord = {0.0f, 0.0f}};
            const tinyobj::real_t* n = nullptr;
            if (tupleAt(m_attrib.normals, corners[i].normal_index, 3, n))
                vertex.normal = {n[0], n[1], n[2]};
            const tinyobj::real_t* t = nullptr;
            if (tupleAt(m_attrib.texcoords, corners[i].texcoord_index, 2, t))
                vertex.texCoord = {t[0], 1.0f - t[1]};

            auto [it, inserted] = m_indexOf.try_emplace(vertex, uint32_t(m_mesh.vertices.size()));
            if (inserted)
                m_mesh.vertices.push_back(vertex);
            m_mesh.indices.push_back(it->second);
        }
    }

    const tinyobj::attrib_t& m_attrib;
    MeshData m_mesh;
    std::unordered_map<Vertex, uint32_t, VertexKeyHash, VertexKeyEqual> m_indexOf;
};

struct ObjContents {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
};

std::optional<ObjContents> readContents(std::istream& stream) {
    ObjContents contents;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    if (!tinyobj::LoadObj(&contents.attrib, &contents.shapes, &materials, &warning, &error, &stream, nullptr,
                          /*triangulate=*/true, /*default_vcols_fallback=*/false))
        return std::nullopt;
    return contents;
}

std::optional<MeshData> readObj(std::istream& stream) {
    std::optional<ObjContents> contents = readContents(stream);
    if (!contents)
        return std::nullopt;
    Assembler assembler(contents->attrib);
    for (const auto& shape : contents->shapes)
        assembler.addShape(shape.mesh);
    return assembler.take();
}

std::optional<std::vector<ObjGroup>> readObjGroups(std::istream& stream) {
    std::optional<ObjContents> contents = readContents(stream);
    if (!contents)
        return std::nullopt;
    std::vector<ObjGroup> groups;
    groups.reserve(contents->shapes.size());
    for (const auto& shape : contents->shapes) {
        Assembler assembler(contents->attrib);
        assembler.addShape(shape.mesh);
        MeshData mesh = assembler.take();
        if (!mesh.indices.empty())
            groups.push_back({shape.name, std::move(mesh)});
    }
    return groups;
}

std::ifstream openObjFile(const std::string& path) {
    // A folder opens like a file here but reads as nothing; it is no model either.
    std::error_code ec;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open() || std::filesystem::is_directory(path, ec))
        throw std::runtime_error(fmt::format("Cannot open file [{}]\n", path));
    return file;
}

} // namespace

std::optional<MeshData> loadObjFile(const std::string& path) {
    std::ifstream file = openObjFile(path);
    return readObj(file);
}

std::optional<MeshData> parseObj(const std::string& text) {
    std::istringstream stream(text);
    return readObj(stream);
}

std::optional<std::vector<ObjGroup>> loadObjGroups(const std::string& path) {
    std::ifstream file = openObjFile(path);
    return readObjGroups(file);
}

std::optional<std::vector<ObjGroup>> parseObjGroups(const std::string& text) {
    std::istringstream stream(text);
    return readObjGroups(stream);
}

namespace {

// A read-only stream over bytes that stay where they are: a model of a
// gigabyte is not copied once more to be parsed.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(std::span<const unsigned char> bytes) {
        // The get area is only read from; streambuf just wants non-const pointers.
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }
};

} // namespace

std::optional<std::vector<ObjGroup>> parseObjGroups(std::span<const unsigned char> bytes) {
    MemoryBuffer buffer(bytes);
    std::istream stream(&buffer);
    return readObjGroups(stream);
}

} // namespace Aurel
