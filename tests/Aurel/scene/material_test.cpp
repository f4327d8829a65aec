/*
 * Exercises how a material keeps its binding lists and program pointer current, and when it tells
 * its listeners. The setters find an entry by set and binding, overwrite it where it stands or
 * append a new one, and notify once per real change. The later tests swap or destroy the objects a
 * material points to but does not own, and check that it stops following them and no longer names
 * them.
 */
#include "Aurel/scene/buffer.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/spirv_source_shader_program.h"
#include "Aurel/scene/texture_2d.h"

#include <gtest/gtest.h>

namespace {

using Entry = Aurel::Material::BindingAndUBO;

TEST(Material, SetUniformBufferReplacesInPlaceOrAppendsWithOneNotification) {
    Aurel::Material material;
    Aurel::Buffer a, b, c;
    int notifications = 0;
    material.uniformBuffers.valueChanged.connect([&](const auto&) { ++notifications; });

    material.setUniformBuffer(3, 0, &a);
    material.setUniformBuffer(4, 1, &b, 16);
    EXPECT_EQ(notifications, 2);

    material.setUniformBuffer(3, 0, &c);
    EXPECT_EQ(notifications, 3);
    // The comparison depends on order: the replaced entry keeps index 0 instead of moving behind
    // (4, 1). The entry for &c expects offset 0, the value used when the call passes none.
    const std::vector<Entry> expected{{.set = 3, .binding = 0, .offset = 0, .buffer = &c},
                                      {.set = 4, .binding = 1, .offset = 16, .buffer = &b}};
    EXPECT_EQ(material.uniformBuffers.get(), expected);

    // Same set, other binding: a new entry.
    material.setUniformBuffer(3, 1, &a);
    EXPECT_EQ(notifications, 4);
    EXPECT_EQ(material.uniformBuffers.get().size(), 3u);

    // Exactly what is there already: nothing to tell.
    material.setUniformBuffer(3, 1, &a);
    EXPECT_EQ(notifications, 4);
}

TEST(Material, SetTextureReplacesInPlaceOrAppendsWithOneNotification) {
    Aurel::Material material;
    Aurel::Texture2D first, second;
    int notifications = 0;
    material.textures.valueChanged.connect([&](const auto&) { ++notifications; });
    material.setTexture(4, 0, &first);
    material.setTexture(2, 2, &first);
    // Hits the key (4, 0) of the first call, so the list stays at two entries while the count
    // reaches three. The same texture may stand under several keys, as &first did.
    material.setTexture(4, 0, &second);
    EXPECT_EQ(notifications, 3);
    ASSERT_EQ(material.textures.get().size(), 2u);
    EXPECT_EQ(material.textures.get()[0].texture, &second);
    EXPECT_EQ(material.textures.get()[0].set, 4u);
}

TEST(Material, FollowsItsCurrentProgramOnly) {
    Aurel::Material material;
    Aurel::SpirVSourceShaderProgram oldProgram, newProgram;
    int changes = 0;
    material.materialChanged.connect([&](Aurel::Material*) { ++changes; });

    material.shaderProgram = &oldProgram;
    material.shaderProgram = &newProgram;
    EXPECT_EQ(changes, 2);
    // Emitting by hand imitates an edit of the program. If the material were still connected to
    // the old one, the count would rise to 3 here.
    oldProgram.shaderInfoChanged.emit(&oldProgram);
    EXPECT_EQ(changes, 2);
    newProgram.shaderInfoChanged.emit(&newProgram);
    EXPECT_EQ(changes, 3);

    // Installing a generator counts as a material change of its own, although the program stays
    // the same.
    material.setUniformDataGenerator([](uint32_t, uint32_t) { return std::vector<std::byte>(4); });
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(material.uniformDataGenerator()(3, 0).size(), 4u);
}

TEST(Material, DropsAProgramThatIsDestroyed) {
    Aurel::Material material;
    auto program = std::make_unique<Aurel::SpirVSourceShaderProgram>();
    material.shaderProgram = program.get();
    // The property holds a bare pointer, so the destruction has to reach the material and clear
    // it; otherwise get() would return a dangling address.
    program.reset();
    EXPECT_EQ(material.shaderProgram.get(), nullptr);
}

// The lists never name a texture or buffer that is gone; what stays keeps
// its place, and a material that outlives nothing it names is left alone.
TEST(Material, DropsTheEntriesOfTexturesAndBuffersThatAreDestroyed) {
    Aurel::Material material;
    // Declared after the material, the two kept objects are destroyed before it while its lists
    // still name them.
    Aurel::Texture2D keptTexture;
    Aurel::Buffer keptBuffer;
    auto texture = std::make_unique<Aurel::Texture2D>();
    auto buffer = std::make_unique<Aurel::Buffer>();
    material.setTexture(0, 1, texture.get());
    material.setTexture(0, 2, &keptTexture);
    material.setTexture(1, 1, texture.get());
    material.setUniformBuffer(2, 0, buffer.get(), 16);
    material.setUniformBuffer(2, 1, &keptBuffer);
    // Replaced before it goes: its destruction concerns the material no more.
    auto replaced = std::make_unique<Aurel::Buffer>();
    material.setUniformBuffer(3, 0, replaced.get());
    material.setUniformBuffer(3, 0, &keptBuffer);
    replaced.reset();
    int notifications = 0;
    // Connected after the setup calls and after the replaced buffer is gone, so the count covers
    // just the two destructions below.
    material.bindingsChanged.connect([&](Aurel::Material*) { ++notifications; });

    // The texture stands at (0, 1) and (1, 1), on both sides of the kept entry. Both go in one
    // step, and (0, 2) is left alone in the list.
    texture.reset();
    EXPECT_EQ(notifications, 1) << "one change for both entries";
    const std::vector<Aurel::Material::BindingAndTexture> textures{
        {.set = 0, .binding = 2, .texture = &keptTexture}};
    EXPECT_EQ(material.textures.get(), textures);

    buffer.reset();
    EXPECT_EQ(notifications, 2);
    const std::vector<Entry> buffers{{.set = 2, .binding = 1, .buffer = &keptBuffer},
                                     {.set = 3, .binding = 0, .buffer = &keptBuffer}};
    EXPECT_EQ(material.uniformBuffers.get(), buffers);
}

} // namespace
