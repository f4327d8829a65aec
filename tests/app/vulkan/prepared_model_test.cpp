// What an imported scene becomes before the engine sees it: every primitive's
// vertices in one array at offsets of their own, placed by their node's world
// transform; textures per colour space with their mip levels; the box the
// view is framed by.
#include "prepared_model.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

using namespace all;

ImportedVertex vertexAt(const PreparedModel& model, const PreparedPrimitive& primitive, std::size_t i) {
    ImportedVertex vertex;
    std::memcpy(&vertex, model.vertices.data() + primitive.vertexByteOffset + i * sizeof(ImportedVertex),
                sizeof vertex);
    return vertex;
}

ImportedPrimitive triangle(int material) {
    ImportedPrimitive primitive;
    primitive.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    primitive.texCoords[0] = {{0, 0}, {1, 0}, {0, 1}};
    primitive.indices = {0, 1, 2};
    primitive.material = material;
    return primitive;
}

TEST(PreparedModel, PrimitivesOfEveryNodeShareOneVertexArrayPlacedByTheirNode) {
    ImportedScene scene;
    ImportedMesh mesh;
    mesh.primitives = {triangle(0), ImportedPrimitive{}, triangle(-1)};
    scene.meshes.push_back(mesh);
    // A parent moved along x and scaled, its child moved along y: the child's
    // world transform is the product; both nodes draw the same mesh.
    scene.nodes.push_back({.name = "Parent",
                           .local = glm::scale(glm::translate(glm::mat4(1.0f), {10, 0, 0}), glm::vec3(2.0f)),
                           .mesh = 0});
    scene.nodes.push_back(
        {.name = "Child", .parent = 0, .local = glm::translate(glm::mat4(1.0f), {0, 5, 0}), .mesh = 0});
    ImportedMaterial material;
    material.name = "Red";
    material.baseColorTexture.image = 0;
    material.normalTexture.image = 0;
    material.emissiveTexture.image = 0;
    scene.materials.push_back(material);
    scene.images.push_back({.name = "grey", .width = 2, .height = 2, .rgba = std::vector<uint8_t>(16, 128)});

    const std::optional<PreparedModel> model = prepareModel(std::move(scene));
    ASSERT_TRUE(model);
    // The empty primitive draws nothing and is left out: two per node.
    ASSERT_EQ(model->primitives.size(), 4u);
    EXPECT_EQ(model->vertices.size(), 4 * 3 * sizeof(ImportedVertex));
    for (std::size_t i = 0; i < model->primitives.size(); ++i) {
        const PreparedPrimitive& primitive = model->primitives[i];
        EXPECT_EQ(primitive.vertexByteOffset, i * 3 * sizeof(ImportedVertex));
        EXPECT_EQ(primitive.indices.size(), 3 * sizeof(uint32_t));
        // Attributes the file lacks hold their neutral value.
        const ImportedVertex last = vertexAt(*model, primitive, 2);
        EXPECT_EQ(last.position, glm::vec3(0, 1, 0));
        EXPECT_EQ(last.texCoord0, glm::vec2(0, 1));
        EXPECT_EQ(last.color, glm::vec4(1.0f));
        EXPECT_EQ(last.normal, glm::vec3(0, 0, 1));
    }
    EXPECT_EQ(model->primitives[0].name, "Parent");
    EXPECT_EQ(model->primitives[2].name, "Child");
    EXPECT_EQ(glm::vec3(model->primitives[2].world[3]), glm::vec3(10, 10, 0));
    // The second primitive names no material: the default one, after the file's.
    ASSERT_EQ(model->materials.size(), 2u);
    EXPECT_EQ(model->primitives[0].material, 0u);
    EXPECT_EQ(model->primitives[1].material, 1u);
    // The image as a colour (base colour and emissive share it) and as numbers.
    ASSERT_EQ(model->textures.size(), 2u);
    const PreparedMaterial& red = model->materials[0];
    EXPECT_EQ(red.textures[int(TextureRole::BaseColor)], red.textures[int(TextureRole::Emissive)]);
    EXPECT_NE(red.textures[int(TextureRole::BaseColor)], red.textures[int(TextureRole::Normal)]);
    EXPECT_TRUE(model->textures[std::size_t(red.textures[int(TextureRole::BaseColor)])].srgb);
    EXPECT_FALSE(model->textures[std::size_t(red.textures[int(TextureRole::Normal)])].srgb);
    EXPECT_EQ(red.textures[int(TextureRole::Occlusion)], -1);
    for (const PreparedTexture& texture : model->textures) {
        EXPECT_EQ(texture.levels, 2u);
        EXPECT_EQ(texture.texels.size(), (4u + 1u) * 4u);
    }
    // The box in world coordinates: the parent's triangle spans x 10..12,
    // y 0..2; the child's y 5..12 (scaled by the parent).
    ASSERT_TRUE(model->box);
    EXPECT_EQ((*model->box)[0], glm::vec3(10, 0, 0));
    EXPECT_EQ((*model->box)[1], glm::vec3(12, 12, 0));
}

TEST(PreparedModel, ACancelledPreparationGivesNothing) {
    ImportedScene scene;
    scene.meshes.push_back({.primitives = {triangle(-1)}});
    scene.nodes.push_back({.mesh = 0});
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(prepareModel(std::move(scene), &cancel));
}

TEST(PreparedModel, MipLevelsHalveDownToOneTexelAndAverageLight) {
    struct Case {
        uint32_t width, height, levels;
        std::size_t bytes;
    };
    for (const Case c : {Case{1, 1, 1, 4}, Case{5, 3, 3, (15 + 2 + 1) * 4},
                         Case{8, 1, 4, (8 + 4 + 2 + 1) * 4}, Case{4, 4, 3, (16 + 4 + 1) * 4}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint8_t> texels(std::size_t(c.width) * c.height * 4, 7);
        EXPECT_EQ(appendMipLevels(texels, c.width, c.height, false), c.levels);
        EXPECT_EQ(texels.size(), c.bytes);
        // A plain colour stays that colour at every level.
        for (const uint8_t value : texels)
            EXPECT_EQ(value, 7);
    }
    // Black and white texels: their mean code as numbers, their mean light
    // as a colour (brighter than the mean code), alpha as numbers either way.
    for (const bool srgb : {false, true}) {
        std::vector<uint8_t> texels = {0, 0, 0, 0, 255, 255, 255, 255};
        ASSERT_EQ(appendMipLevels(texels, 2, 1, srgb), 2u);
        ASSERT_EQ(texels.size(), 12u);
        EXPECT_EQ(texels[11], 128);
        if (srgb)
            EXPECT_NEAR(texels[8], 188, 1);
        else
            EXPECT_EQ(texels[8], 128);
    }
}

} // namespace
