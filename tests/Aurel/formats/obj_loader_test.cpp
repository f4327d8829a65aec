#include "Aurel/formats/obj_loader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

// A unit cube: eight corner positions shared by six faces, each face with its
// own normal and the four corners of the texture.
constexpr const char* kCube = R"(# cube
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -1
vn 0 0 1
vn -1 0 0
vn 1 0 0
vn 0 -1 0
vn 0 1 0
o Cube
f 1/1/1 4/4/1 3/3/1 2/2/1
f 5/1/2 6/2/2 7/3/2 8/4/2
f 1/1/3 5/2/3 8/3/3 4/4/3
f 2/1/4 3/4/4 7/3/4 6/2/4
f 1/1/5 2/2/5 6/3/5 5/4/5
f 4/1/6 8/2/6 7/3/6 3/4/6
)";

using Key = std::tuple<float, float, float, float, float, float, float, float>;

Key keyOf(const Aurel::Vertex& v) {
    return {v.position.x, v.position.y, v.position.z, v.normal.x,
            v.normal.y,   v.normal.z,   v.texCoord.x, v.texCoord.y};
}

TEST(ObjLoader, CubeGivesOneVertexPerDistinctCorner) {
    auto mesh = Aurel::parseObj(kCube);
    ASSERT_TRUE(mesh);
    // Six quads are twelve triangles; every face corner differs in its normal
    // from the same position on the other faces, so 6 × 4 vertices, not 8.
    EXPECT_EQ(mesh->indices.size(), 36u);
    EXPECT_EQ(mesh->vertices.size(), 24u);
    std::set<Key> distinct;
    for (const auto& v : mesh->vertices)
        distinct.insert(keyOf(v));
    EXPECT_EQ(distinct.size(), mesh->vertices.size());

    // First corner: position 1, normal 1, texture coordinate (0, 1 - 0).
    const auto& first = mesh->vertices[mesh->indices[0]];
    EXPECT_EQ(first.position, glm::vec3(0, 0, 0));
    EXPECT_EQ(first.normal, glm::vec3(0, 0, -1));
    EXPECT_EQ(first.texCoord, glm::vec2(0, 1));
    // Vertices are numbered in order of first use: the first quad's two
    // triangles use exactly the first four.
    EXPECT_EQ((std::set<uint32_t>(mesh->indices.begin(), mesh->indices.begin() + 6)),
              (std::set<uint32_t>{0, 1, 2, 3}));
}

TEST(ObjLoader, SignedZeroIsTheSameVertexAndTexCoordIsFlipped) {
    auto mesh = Aurel::parseObj("v 0 0 0\nv -0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvn 0 0 1\n"
                                "f 1/1/1 3/1/1 4/1/1\nf 2/1/1 3/1/1 4/1/1\n");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices.size(), 3u);
    EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(mesh->vertices[0].texCoord, glm::vec2(0.25f, 0.25f));
}

TEST(ObjLoader, MissingNormalsAndTexCoordsFallBack) {
    // Corners without normal or texture coordinate, and indices that point
    // past the lists: the face normal and (0, 0) stand in.
    auto mesh = Aurel::parseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvn 0 1 0\n"
                                "f 1 2 3\nf 1/1 2/1 3/1\nf 1//1 2//7 3/9/1\n");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->indices.size(), 9u);
    const auto& plain = mesh->vertices[mesh->indices[0]];
    EXPECT_EQ(plain.normal, glm::vec3(0, 0, 1)); // counter-clockwise in xy faces +z
    EXPECT_EQ(plain.texCoord, glm::vec2(0, 0));
    const auto& textured = mesh->vertices[mesh->indices[3]];
    EXPECT_EQ(textured.normal, glm::vec3(0, 0, 1));
    EXPECT_EQ(textured.texCoord, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(mesh->vertices[mesh->indices[6]].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(mesh->vertices[mesh->indices[7]].normal, glm::vec3(0, 0, 1)); // normal 7 does not exist
    EXPECT_EQ(mesh->vertices[mesh->indices[8]].texCoord, glm::vec2(0, 0));  // nor does texture coordinate 9
    for (uint32_t index : mesh->indices)
        ASSERT_LT(index, mesh->vertices.size());
}

TEST(ObjLoader, PointsLinesAndBadPositionsAreSkipped) {
    auto mesh = Aurel::parseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\nl 1 2 3\nf 1 2 3\nf 1 2 40\n");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->indices.size(), 3u);
    EXPECT_EQ(mesh->vertices.size(), 3u);
}

TEST(ObjLoader, EmptyInputGivesAnEmptyMesh) {
    for (const char* text : {"", "# nothing\n", "v 1 2 3\n"}) {
        auto mesh = Aurel::parseObj(text);
        ASSERT_TRUE(mesh) << text;
        EXPECT_TRUE(mesh->vertices.empty()) << text;
        EXPECT_TRUE(mesh->indices.empty()) << text;
    }
}

TEST(ObjLoader, FileThatCannotBeOpenedThrows) {
    const std::string path = "no/such/folder/model.obj";
    try {
        Aurel::loadObjFile(path);
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot open file [no/such/folder/model.obj]\n");
    }
}

TEST(ObjLoader, AFolderIsNoModel) {
    const auto folder = std::filesystem::temp_directory_path().string();
    EXPECT_THROW(Aurel::loadObjFile(folder), std::runtime_error);
}

TEST(ObjLoader, LoadsFromAFile) {
    const auto path = std::filesystem::temp_directory_path() / "aurel_obj_loader_cube.obj";
    std::ofstream(path) << kCube;
    auto mesh = Aurel::loadObjFile(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices.size(), 24u);
}

TEST(ObjLoader, SceneTerrainLoadsWithAnIndexPerTriangleCorner) {
    // The terrain's header comment names its triangle count.
    std::ifstream file("scene/terrain.obj");
    ASSERT_TRUE(file.is_open()) << "scene/terrain.obj (tests run in <build>/bin)";
    std::string header;
    std::getline(file, header);
    const auto comma = header.find(", ");
    ASSERT_NE(comma, std::string::npos) << header;
    const size_t triangles = std::stoul(header.substr(comma + 2));

    auto mesh = Aurel::loadObjFile("scene/terrain.obj");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->indices.size(), 3 * triangles);
    for (uint32_t index : mesh->indices)
        ASSERT_LT(index, mesh->vertices.size());
    // Every grid point carries one position, normal and texture coordinate of
    // the same index, so corners shared by neighbouring triangles are shared.
    EXPECT_LT(mesh->vertices.size(), mesh->indices.size() / 4);
}

} // namespace

TEST(ObjLoader, GroupsKeepTheirOwnTrianglesAndVertices) {
    // Two objects and a group without faces; positions shared by index.
    auto groups = Aurel::parseObjGroups("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                        "o First\nf 1 2 3\nf 2 4 3\n"
                                        "g Empty\n"
                                        "o Second\nf 1 2 4\n");
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ((*groups)[0].name, "First");
    EXPECT_EQ((*groups)[0].mesh.indices.size(), 6u);
    EXPECT_EQ((*groups)[0].mesh.vertices.size(), 4u);
    EXPECT_EQ((*groups)[1].name, "Second");
    EXPECT_EQ((*groups)[1].mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ((*groups)[1].mesh.vertices[2].position, glm::vec3(1, 1, 0));

    // Without groups, everything is one; without triangles, nothing.
    auto plain = Aurel::parseObjGroups(kCube);
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->size(), 1u);
    EXPECT_EQ(plain->front().mesh.indices.size(), 36u);
    auto none = Aurel::parseObjGroups("v 1 2 3\nl 1 1\n");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}
