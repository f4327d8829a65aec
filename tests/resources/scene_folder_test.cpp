// The scene folder beside the programs (tests run in <build>/bin, where the
// programs run): the Vulkan viewer's terrain, its texture, the photograph and
// the cursor picture, and the Qt 3D viewer's default model.
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

namespace {

TEST(SceneFolder, TerrainIsAHeightfieldWithFullFaceCorners) {
    tinyobj::ObjReader reader;
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    ASSERT_TRUE(reader.ParseFromFile("scene/terrain.obj", config)) << reader.Error();
    const auto& attrib = reader.GetAttrib();
    ASSERT_EQ(reader.GetShapes().size(), 1u);
    const auto& mesh = reader.GetShapes()[0].mesh;
    EXPECT_GE(mesh.num_face_vertices.size(), 100000u);
    for (unsigned char n : mesh.num_face_vertices)
        ASSERT_EQ(n, 3);
    const size_t positions = attrib.vertices.size() / 3, normals = attrib.normals.size() / 3,
                 texcoords = attrib.texcoords.size() / 2;
    for (const auto& index : mesh.indices) {
        ASSERT_GE(index.vertex_index, 0);
        ASSERT_GE(index.normal_index, 0) << "every corner carries a normal";
        ASSERT_GE(index.texcoord_index, 0) << "every corner carries a texture coordinate";
        ASSERT_LT(size_t(index.vertex_index), positions);
        ASSERT_LT(size_t(index.normal_index), normals);
        ASSERT_LT(size_t(index.texcoord_index), texcoords);
    }
    // Normals point up out of the ground, and the ground has relief.
    float low = 1e9f, high = -1e9f;
    for (size_t i = 0; i < positions; ++i) {
        low = std::min(low, attrib.vertices[3 * i + 1]);
        high = std::max(high, attrib.vertices[3 * i + 1]);
        ASSERT_GT(attrib.normals[3 * i + 1], 0.0f);
    }
    EXPECT_GT(high - low, 3.0f);
    // Faces wind counter-clockwise seen from above, like their normals.
    const auto& i0 = mesh.indices[0];
    const auto& i1 = mesh.indices[1];
    const auto& i2 = mesh.indices[2];
    auto p = [&](int v, int k) { return attrib.vertices[3 * size_t(v) + k]; };
    float ux = p(i1.vertex_index, 0) - p(i0.vertex_index, 0),
          uz = p(i1.vertex_index, 2) - p(i0.vertex_index, 2);
    float vx = p(i2.vertex_index, 0) - p(i0.vertex_index, 0),
          vz = p(i2.vertex_index, 2) - p(i0.vertex_index, 2);
    EXPECT_GT(uz * vx - ux * vz, 0.0f) << "face normal (cross product's y) points down";
}

TEST(SceneFolder, ImagesAreReadable) {
    EXPECT_EQ(QImage("scene/terrain.png").size(), QSize(1024, 1024));
    EXPECT_EQ(QImage("scene/cursor_billboard.png").size(), QSize(256, 256));
    EXPECT_EQ(QImage("scene/13_3840x2160_sbs.jpg").size(), QSize(3840, 2160));
}

TEST(SceneFolder, SharedFilesMatchTheBundle) {
    for (const char* name : {"13_3840x2160_sbs.jpg", "cursor_billboard.png"}) {
        QFile scene(QString("scene/") + name), bundle(QString(":/") + name);
        ASSERT_TRUE(scene.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(bundle.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(scene.readAll() == bundle.readAll()) << name;
    }
}

} // namespace
