/*
 * Exercises a mesh's geometry from three sources: an OBJ file, the sphere and plane generators,
 * and raw bytes handed to setVertices and setIndices. Whichever source is used, the result is read
 * back through the same properties, vertexBuffers, indexBuffer and vertexFormat. The buffers are
 * also children of the mesh, so the tests check parentage and child counts to pin down who owns
 * them and when they go away.
 */
#include "Aurel/scene/buffer.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/formats/mesh_data.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Needs a mesh whose index buffer is set, since the pointer is not checked. The bytes are copied
// out as 32-bit indices, so 24 bytes give 6.
std::vector<uint32_t> indicesOf(const Aurel::Mesh& mesh) {
    const auto& bytes = mesh.indexBuffer.get()->data.get();
    std::vector<uint32_t> indices(bytes.size() / 4);
    std::memcpy(indices.data(), bytes.data(), indices.size() * 4);
    return indices;
}

TEST(Mesh, ObjFileThatCannotBeOpenedThrowsAndLeavesTheMeshEmpty) {
    Aurel::Mesh mesh;
    const std::string path = "no/such/model.obj";
    try {
        mesh.loadObj(path);
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& error) {
        // The message is compared whole, including its trailing newline.
        EXPECT_STREQ(error.what(), "Cannot open file [no/such/model.obj]\n");
    }
    EXPECT_TRUE(mesh.vertexBuffers.get().empty());
    EXPECT_EQ(mesh.indexBuffer.get(), nullptr);
}

TEST(Mesh, ObjFileBecomesOneVertexBufferIndicesAndTheStandardFormat) {
    const auto path = std::filesystem::temp_directory_path() / "aurel_mesh_test_quad.obj";
    {
        // The inner scope closes the stream, so the text is on disk before loadObj reads it.
        std::ofstream file(path);
        file << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nf 1/1/1 2/1/1 3/1/1 4/1/1\n";
    }
    Aurel::Mesh mesh;
    int changes = 0;
    mesh.changed.connect([&](Aurel::Mesh*) { ++changes; });
    mesh.loadObj(path.string());
    std::filesystem::remove(path);

    ASSERT_EQ(mesh.vertexBuffers.get().size(), 1u);
    const Aurel::Buffer* vertices = mesh.vertexBuffers.get()[0];
    EXPECT_EQ(vertices->size.get(), 4 * sizeof(Aurel::Vertex));
    EXPECT_EQ(vertices->parent(), &mesh);
    EXPECT_EQ(mesh.indexBuffer.get()->parent(), &mesh);
    // The file's single four-cornered face is split into two triangles of three indices each.
    EXPECT_EQ(indicesOf(mesh).size(), 6u);
    EXPECT_EQ(mesh.vertexFormat.get(), Aurel::standardVertexFormat());
    EXPECT_EQ(changes, 3); // vertices, indices, format
}

TEST(Mesh, GeneratedSphereAndPlaneHaveTheirCounts) {
    Aurel::Mesh sphere;
    sphere.generateSphere(24, 24, 1.0f, glm::mat4(1.0f));
    // 24 divisions each way need 25 × 25 = 625 vertices.
    EXPECT_EQ(sphere.vertexBuffers.get()[0]->size.get(), 625 * sizeof(Aurel::Vertex));
    // 3312 indices are 1104 triangles, or 24 × 46: two for each of the 24 × 24 cells, less one per
    // slice at either pole.
    EXPECT_EQ(indicesOf(sphere).size(), 3312u);

    Aurel::Mesh plane;
    plane.generatePlane(8.0f, 8.0f, {2, 2}, glm::mat4(1.0f));
    // The {2, 2} counts vertices per side, not cells: four corners, two triangles.
    EXPECT_EQ(plane.vertexBuffers.get()[0]->size.get(), 4 * sizeof(Aurel::Vertex));
    EXPECT_EQ(indicesOf(plane), (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
}

// New geometry replaces the buffers the mesh made before instead of piling
// them up as children; what is in use stays.
TEST(Mesh, NewVerticesAndIndicesReplaceTheBuffersMadeBefore) {
    Aurel::Mesh mesh;
    const std::vector<std::byte> bytes(36);
    const std::vector<uint32_t> indices{0, 1, 2};
    for (int round = 0; round < 3; ++round) {
        mesh.setVertices({bytes, bytes});
        mesh.setIndices(indices);
    }
    // Without replacement, three rounds would leave nine children.
    EXPECT_EQ(mesh.children().size(), 3u) << "two vertex buffers and one index buffer";
    bool destroyed = false;
    Aurel::Buffer* previous = mesh.vertexBuffers.get()[0];
    previous->destroyed.connect([&](Aurel::Buffer*) { destroyed = true; });
    mesh.setVertices({bytes});
    // The old buffer is destroyed inside setVertices, so previous dangles from here on.
    EXPECT_TRUE(destroyed);
    ASSERT_EQ(mesh.vertexBuffers.get().size(), 1u);
    EXPECT_EQ(mesh.children().size(), 2u);
    EXPECT_EQ(mesh.vertexBuffers.get()[0]->data.get(), bytes);
    // Replacing the vertices leaves the index buffer alone.
    EXPECT_EQ(indicesOf(mesh), indices);
}

} // namespace
