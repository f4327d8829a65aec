// The importer's OBJ reader against tinyobjloader's LoadObj on the same
// files: every triangle with its corners' positions, texture coordinates and
// normals in the primitive of its material, on the fixtures and on a table
// of OBJ's less common spellings. Then what only the importer does: corners
// shared without limit on their number.
#include "model_import/model_importer.h"
#include "temp_folder.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <tiny_obj_loader.h>

namespace {

namespace fs = std::filesystem;

// A triangle's corners as numbers: position, then texture coordinate with
// v counted from the top (or none), then normal (or none).
struct Corner {
    glm::vec3 position;
    std::optional<glm::vec2> texCoord;
    std::optional<glm::vec3> normal;
};
using Primitives = std::map<std::string, std::vector<Corner>>; // by material name

// tinyobjloader's faces fanned from their first corner, by material.
Primitives tinyobjTriangles(const fs::path& obj) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    const std::string folder = obj.parent_path().string() + "/";
    // The last argument turns off tinyobjloader's own triangulation, so polygons arrive whole and
    // are fanned below in a known order. EXPECT is used because ASSERT can't return from a
    // function that has a result.
    EXPECT_TRUE(
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, obj.c_str(), folder.c_str(), false))
        << error;
    Primitives primitives;
    // The attribute arrays are flat, with three floats for a position or normal and two for a
    // texture coordinate, hence the factors. A negative index means that the corner has none. The
    // second texture coordinate is turned over to match the importer's: 0.25 becomes 0.75.
    const auto corner = [&](const tinyobj::index_t& index) {
        Corner c{{attrib.vertices[3 * index.vertex_index], attrib.vertices[3 * index.vertex_index + 1],
                  attrib.vertices[3 * index.vertex_index + 2]},
                 {},
                 {}};
        if (index.texcoord_index >= 0)
            c.texCoord = glm::vec2(attrib.texcoords[2 * index.texcoord_index],
                                   1.0f - attrib.texcoords[2 * index.texcoord_index + 1]);
        if (index.normal_index >= 0)
            c.normal =
                glm::vec3(attrib.normals[3 * index.normal_index], attrib.normals[3 * index.normal_index + 1],
                          attrib.normals[3 * index.normal_index + 2]);
        return c;
    };
    for (const tinyobj::shape_t& shape : shapes) {
        // Where the current face starts in the shape's flat index list. It has to move on by the
        // face's full corner count, whatever number of triangles the face gave.
        std::size_t first = 0;
        for (std::size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
            const int id = shape.mesh.material_ids[f];
            // A face with no material, or with one the library lacks, has a negative id and goes
            // under the empty name.
            std::vector<Corner>& out = primitives[id >= 0 ? materials[std::size_t(id)].name : ""];
            const std::size_t count = shape.mesh.num_face_vertices[f];
            // A face of n corners gives n - 2 triangles. Five corners from first = 3 give 3 4 5, 3
            // 5 6 and 3 6 7; two corners give none.
            for (std::size_t i = 2; i < count; ++i)
                for (std::size_t k : {first, first + i - 1, first + i})
                    out.push_back(corner(shape.mesh.indices[k]));
            first += count;
        }
    }
    return primitives;
}

Primitives importerTriangles(const all::ImportedScene& scene) {
    Primitives primitives;
    for (const all::ImportedPrimitive& p : scene.meshes.at(0).primitives) {
        std::vector<Corner>& out = primitives[scene.materials.at(std::size_t(p.material)).name];
        // Going through the indices undoes the sharing of vertices, so the comparison doesn't
        // depend on how the importer numbers them. The at() calls throw if an index is beyond an
        // attribute's array.
        for (std::uint32_t index : p.indices) {
            Corner c{p.positions.at(index), {}, {}};
            // An empty array means that the whole primitive has no texture coordinates. Normals
            // have no such test, so each vertex is required to have one.
            if (!p.texCoords[0].empty())
                c.texCoord = p.texCoords[0].at(index);
            c.normal = p.normals.at(index);
            out.push_back(c);
        }
    }
    return primitives;
}

// Both read decimal text into floats, tinyobjloader by way of a double.
bool near(float a, float b) {
    // The tolerance is absolute up to 1 and relative above: for 300 it is 0.0003. A NaN on either
    // side makes the comparison false, so it can't pass as near.
    return std::abs(a - b) <= 1e-6f * std::max(1.0f, std::abs(b));
}
template <int N>
bool near(const glm::vec<N, float>& a, const glm::vec<N, float>& b) {
    // Each component is held to its own tolerance, so a large x doesn't excuse an error in a small
    // y.
    for (int i = 0; i < N; ++i)
        if (!near(a[i], b[i]))
            return false;
    return true;
}

// A failed ASSERT leaves this function but not the test that called it, so a second file is still
// compared.
void expectSameTriangles(const fs::path& obj) {
    const all::ImportResult result = all::importModel(obj);
    ASSERT_TRUE(result) << result.error;
    const Primitives ours = importerTriangles(*result.scene);
    const Primitives theirs = tinyobjTriangles(obj);
    // Equal sizes, together with finding each of their names in ours, mean that both have the same
    // set of materials.
    ASSERT_EQ(ours.size(), theirs.size());
    for (const auto& [material, expected] : theirs) {
        const auto it = ours.find(material);
        ASSERT_NE(it, ours.end()) << "material " << material;
        const std::vector<Corner>& got = it->second;
        ASSERT_EQ(got.size(), expected.size()) << "material " << material;
        // Corners are compared by place, not as a set. The importer therefore has to keep the
        // file's face order within a material and split polygons from their first corner as well;
        // another diagonal in a quad would fail.
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(near(got[i].position, expected[i].position)) << material << " corner " << i;
            // Where the file gives none the importer has 0 or a computed one.
            if (expected[i].texCoord) {
                // The importer's corner may lack a texture coordinate, so that is tested before it
                // is read.
                ASSERT_TRUE(got[i].texCoord && near(*got[i].texCoord, *expected[i].texCoord))
                    << material << " corner " << i;
            }
            if (expected[i].normal) {
                // importerTriangles sets a normal on each corner, which is why this one is read
                // without a test.
                ASSERT_TRUE(near(*got[i].normal, *expected[i].normal)) << material << " corner " << i;
            }
        }
    }
}

TEST(ObjReader, FixturesReadAsTinyobjloaderReadsThem) {
    expectSameTriangles(fs::path(DUOSCOPE_IMPORT_FIXTURES_DIR) / "obj/textured.obj");
    expectSameTriangles(fs::path(DUOSCOPE_SCENE_DIR) / "terrain.obj");
}

struct SpellingCase {
    const char* name;
    std::string obj;
};

class Spelling : public testing::TestWithParam<SpellingCase> {};

// Written beside each case's file, but named just by the cases that have a mtllib line.
const char* const kLibrary = "newmtl Red\nKd 1 0 0\nnewmtl Green\nKd 0 1 0\n";
// Four positions, three texture coordinates and two normals. The counts differ, so an index
// checked or counted against the wrong list is more likely to show. Relative indices in the table
// depend on these counts.
const std::string kSquare =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 1 0\n";

TEST_P(Spelling, ReadsAsTinyobjloaderReadsIt) {
    TempFolder folder;
    folder.file("a.mtl", kLibrary);
    expectSameTriangles(folder.file("case.obj", GetParam().obj));
}

// In RelativeIndices -4/-3/-2 is 1/1/1 for the square, and after the added vertex "-1 -2 -3 -4" is
// 5 4 3 2. PolygonsAndDroppedFaces gives 3 + 0 + 2 = 5 triangles. In MaterialSwitches Red returns
// after Green, so its two faces must end up under one name, while the face of Unknown joins the
// one before the first usemtl.
INSTANTIATE_TEST_SUITE_P(
    Table, Spelling,
    testing::Values(
        SpellingCase{"CommentsBlankLinesAndIndents",
                     "# made by hand\n\n" + kSquare + "  # indented comment\n\t f 1 2 3\n   \nf 1 3 4\n"},
        SpellingCase{"CrLf", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1\r\nf 1//1 2//1 3//1\r\n"},
        SpellingCase{"CrOnly", "v 0 0 0\rv 1 0 0\rv 0 1 0\rvt 1 1\rf 1/1 2/1 3/1\r"},
        SpellingCase{"MissingNormalsAndTexCoords",
                     kSquare + "f 1 2 3\nf 1/1 2/2 3/3\nf 1//1 3//2 4//1\nf 1/1/2 2/2/2 4/3/1\n"},
        SpellingCase{"MaterialSwitches",
                     "mtllib a.mtl\n" + kSquare +
                         "f 1 2 3\nusemtl Red\nf 1 2 3\nusemtl Green\nf 2 3 4\n"
                         "usemtl Red\nf 1 3 4\nusemtl Unknown\nf 1 2 4\nusemtl Green\nf 4 3 2\n"},
        SpellingCase{"Groups", "mtllib a.mtl\n" + kSquare +
                                   "o first\ng a b\nusemtl Red\nf 1 2 3\ng c\nf 1 3 4\no second\ns 1\n"
                                   "usemtl Green\nf 2 3 4\ng\nf 1 2 4\n"},
        SpellingCase{"RelativeIndices", kSquare + "f -4/-3/-2 -3/-2/-2 -2/-1/-1\nv 2 2 2\nf -1 -2 -3 -4\n"},
        SpellingCase{"PolygonsAndDroppedFaces", kSquare + "v 0.5 2 0\nf 1 2 3 5 4\nf 1 2\nf 1 2 3 4\n"},
        SpellingCase{"NumberSpellings", "v +1 -2.5e-1 3E2\nv .5 1. -0\nv 1e-3 0 0\nf 1 2 3"},
        SpellingCase{"ContinuedVertexLine", "v 1 2 \\\n3 4 5\nv 0 0 0\nv 0 1 0\nf 1 2 3\n"},
        SpellingCase{"ForwardReferences", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"},
        SpellingCase{"VertexColoursAndWeights", "v 0 0 0 1 0 0\nv 1 0 0 0.5\nv 0 1 0 0 0 1\nvt 0.5 0.5 0\n"
                                                "f 1/1 2/1 3/1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// "-clamp on" in a map statement clamps that texture; the same picture named
// without it repeats.
TEST(ObjReader, ClampedMapsClampTheirTexture) {
    TempFolder folder;
    // The library names the picture without a folder, so the copy has to lie beside it.
    fs::copy_file(fs::path(DUOSCOPE_IMPORT_FIXTURES_DIR) / "obj/checker.png", folder.path / "checker.png");
    folder.file("a.mtl", "newmtl Clamped\nmap_Kd -clamp on checker.png\nnewmtl Plain\nmap_Kd checker.png\n");
    const all::ImportResult result =
        all::importModel(folder.file("case.obj", "mtllib a.mtl\n" + kSquare +
                                                     "usemtl Clamped\nf 1/1 2/2 3/3\n"
                                                     "usemtl Plain\nf 1/1 3/3 4/1\n"));
    ASSERT_TRUE(result) << result.error;
    // Samplers are gathered by material name, so the checks don't depend on the order of the
    // scene's materials. Both materials use one picture, so clamping has to belong to the
    // material's use of it and not to the picture.
    std::map<std::string, all::ImportedSampler> samplers;
    for (const all::ImportedMaterial& material : result.scene->materials) {
        EXPECT_TRUE(material.baseColorTexture.present()) << material.name;
        samplers[material.name] = material.baseColorTexture.sampler;
    }
    EXPECT_EQ(samplers["Clamped"].wrapS, all::ImportedWrap::ClampToEdge);
    EXPECT_EQ(samplers["Clamped"].wrapT, all::ImportedWrap::ClampToEdge);
    EXPECT_EQ(samplers["Plain"], all::ImportedSampler{});
}

// Numbers too large for a float, or none at all, reach the scene's checks.
TEST(ObjReader, NumbersThatAreNotFiniteAreRefused) {
    // 1e39 fits a double but is above the largest float, about 3.4e38, so it turns infinite on the
    // way to a float.
    for (const char* first : {"v nan 0 0\n", "v 0 1e39 0\n", "v 0 0 -inf\n", "vn 0 1e99 0\n"}) {
        // The bad line comes first, so it takes index 1 of its kind. The first face counts back
        // from the end to reach the three good positions whether or not a bad one stands before
        // them.
        const std::string obj = std::string(first) +
                                "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf -3//1 -2//1 -1//1\n" +
                                (first[1] == 'n' ? "f 1//1 2//1 3//1\n" : "f 1 2 3\n");
        const all::ImportResult result = all::importModelBytes(
            std::span(reinterpret_cast<const unsigned char*>(obj.data()), obj.size()), "x.obj", {});
        EXPECT_FALSE(result) << first;
        // The message is checked too, so that a refusal for some other reason doesn't pass.
        EXPECT_NE(result.error.find("not a finite number"), std::string::npos) << first << result.error;
    }
}

// Corners that differ only in their normal each get a vertex, however many
// meet at one position; equal ones share one.
TEST(ObjReader, CornersAtOnePositionWithManyNormals) {
    constexpr int kNormals = 100;
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // The normals differ just in length, and z tells which one a vertex got: the i-th has z = i.
    // The check further down relies on the importer keeping that length.
    for (int i = 0; i < kNormals; ++i)
        obj += "vn 0 0 " + std::to_string(i + 1) + "\n";
    // The second round repeats the same 100 faces and must add indices but no vertices.
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= kNormals; ++i)
            obj += "f 1//" + std::to_string(i) + " 2//1 3//1\n";
    const all::ImportResult result = all::importModelBytes(
        std::span(reinterpret_cast<const unsigned char*>(obj.data()), obj.size()), "x.obj", {});
    ASSERT_TRUE(result) << result.error;
    const all::ImportedPrimitive& p = result.scene->meshes.at(0).primitives.at(0);
    // 100 vertices at the first position, one per normal, and one each for 2//1 and 3//1: 102.
    EXPECT_EQ(p.positions.size(), std::size_t(kNormals) + 2);
    // Two rounds of 100 triangles with 3 corners make 600 indices. The loop below reads them
    // without a bounds check, so a wrong count has to stop the test here.
    ASSERT_EQ(p.indices.size(), std::size_t(6 * kNormals));
    for (int i = 0; i < 2 * kNormals; ++i) {
        const std::uint32_t first = p.indices[std::size_t(3 * i)];
        // Face 150 is the 51st of the second round: 150 % 100 + 1 = 51.
        EXPECT_EQ(p.normals.at(first).z, float(i % kNormals + 1)) << "face " << i;
        // The second corner is 2//1 in each face, so it has to be the same vertex as in the first
        // one.
        EXPECT_EQ(p.indices[std::size_t(3 * i + 1)], p.indices[1]);
        if (i >= kNormals) {
            // Face 150 must start at the vertex of face 50. Equal normals alone wouldn't show
            // that, as a duplicate vertex has them too.
            EXPECT_EQ(first, p.indices[std::size_t(3 * (i - kNormals))]) << "the second round shares";
        }
    }
}

} // namespace
