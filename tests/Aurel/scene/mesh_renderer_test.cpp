/*
 * Tests how a mesh renderer finds vertex positions and derives a local bounding sphere from them.
 * The lookup starts at the program's vertex attributes, goes on to the mesh's vertex format and
 * ends at a vertex buffer; the sphere then covers the vertices the draws reach, unless an explicit
 * box is set. Both answers are cached, so further tests change each object along that path and
 * expect stale caches and a changed signal. Failed lookups must warn once and yield default
 * values.
 */
#include "Aurel/core/entity.h"
#include "Aurel/scene/buffer.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/formats/mesh_data.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "TarnFoundation/log_capture.h"
#include "test_shaders.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Info = Aurel::MeshRenderer::TriangleParsingInfo;

// Four vertices, two triangles; the last vertex lies far from the others so
// that a draw of the first triangle alone has a sphere of its own.
Aurel::MeshData twoTriangles() {
    Aurel::MeshData data;
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(2, 0, 0), glm::vec3(0, 2, 0), glm::vec3(10, 10, 10)})
        data.vertices.push_back({.position = p});
    // The triangles share vertices 1 and 2. The first one alone spans a box of 2 × 2 × 0, both
    // together one of 10 × 10 × 10.
    data.indices = {0, 1, 2, 1, 2, 3};
    return data;
}

// Supplies a renderer for which the position lookup succeeds, so that a test can alter one part.
// Members are destroyed in reverse order: the renderer goes first, before the mesh, material and
// program it depends on.
class MeshRendererTest : public ::testing::Test {
protected:
    MeshRendererTest() {
        program.vertexShader = aurel_test::testShaderPath("vertex_position.vert");
        material.shaderProgram = &program;
        mesh.setMeshData(twoTriangles());
        renderer.mesh = &mesh;
        renderer.material = &material;
    }

    Aurel::SpirVShaderProgram program;
    Aurel::Material material;
    Aurel::Mesh mesh;
    Aurel::MeshRenderer renderer;
};

TEST_F(MeshRendererTest, FindsThePositionsTheVertexShaderReads) {
    ASSERT_EQ(program.vertexAttributes().size(), 3u);
    // The stride of 32 is a vec3 position, a vec3 normal and a vec2 texture coordinate: 12 + 12 +
    // 8. The mesh counts as indexed because its data carries indices.
    const Info expected{.format = TarnGpu::Format::R32G32B32_SFLOAT,
                        .binding = 0,
                        .offset = 0,
                        .stride = 32,
                        .indexed = true};
    EXPECT_EQ(renderer.triangleParsingInfo(), expected);
}

TEST_F(MeshRendererTest, AnHlslPositionIsFoundByItsSemantic) {
    // Changing the shader of a program already in use has to reach the renderer, which must then
    // answer from the new attributes.
    program.vertexShader = aurel_test::testShaderPath("position_semantic.vert");
    ASSERT_EQ(program.vertexAttributes().size(), 2u);
    EXPECT_EQ(program.vertexAttributes()[1].semantic, "POSITION");
    // Location 1 of the standard layout is the normal, at byte 12.
    EXPECT_EQ(renderer.triangleParsingInfo().binding, 0);
    EXPECT_EQ(renderer.triangleParsingInfo().offset, 12u);
}

TEST_F(MeshRendererTest, SphereEnclosesWhatTheDrawsRead) {
    // The sphere is built around the bounding box, not fitted tightly to the points: its centre is
    // the box centre and its radius half the diagonal. Without draw commands all four vertices
    // count, so the box runs from 0 to 10 on each axis and the radius is √300 / 2, about 8.66.
    Aurel::BoundingSphere sphere = renderer.localBoundingSphere();
    EXPECT_EQ(sphere.center, glm::vec3(5.0f));
    EXPECT_FLOAT_EQ(sphere.radius, std::sqrt(300.0f) / 2.0f);

    // The first triangle alone.
    renderer.drawCommands = std::vector<Aurel::MeshRenderer::DrawCommand>{{.count = 3, .first = 0}};
    sphere = renderer.localBoundingSphere();
    // Three indices from 0 on reach vertices 0, 1 and 2, so the far vertex no longer counts: the
    // diagonal of the 2 × 2 × 0 box is √8.
    EXPECT_EQ(sphere.center, glm::vec3(1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(sphere.radius, std::sqrt(8.0f) / 2.0f);

    // An explicit box wins over the vertices.
    renderer.localBoxMin = glm::vec3(-1.0f);
    renderer.localBoxMax = glm::vec3(1.0f);
    sphere = renderer.localBoundingSphere();
    EXPECT_EQ(sphere.center, glm::vec3(0.0f));
    // Half the diagonal of a box with edges of 2 is √12 / 2 = √3. The draw command is still set,
    // yet plays no part.
    EXPECT_FLOAT_EQ(sphere.radius, std::sqrt(3.0f));
}

TEST_F(MeshRendererTest, TriangleSourceWalksTheMeshTriangles) {
    struct Counter : Aurel::TriangleVisitor {
        void visit(uint32_t i0, const glm::vec3&, uint32_t, const glm::vec3&, uint32_t,
                   const glm::vec3& p2) override {
            firstIndices.push_back(i0);
            lastPositions.push_back(p2);
        }
        std::vector<uint32_t> firstIndices;
        std::vector<glm::vec3> lastPositions;
    } counter;
    // The caller names the topology, which decides how the indices group into triangles.
    const auto source = renderer.triangleSource(TarnGpu::PrimitiveTopology::TriangleList);
    ASSERT_TRUE(source);
    counter.traverse(*source);
    // These are the leading indices of {0, 1, 2} and {1, 2, 3}; the positions below belong to
    // their last vertices, 2 and 3.
    EXPECT_EQ(counter.firstIndices, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(counter.lastPositions, (std::vector<glm::vec3>{glm::vec3(0, 2, 0), glm::vec3(10, 10, 10)}));
}

// The cases follow the order of the lookup: attribute in the shader, its location in the vertex
// format, the binding it names, its data format and the buffer behind it. Each breaks one link and
// leaves the earlier ones whole, so a single specific warning is expected.
TEST_F(MeshRendererTest, EachMissingPieceIsWarnedAboutAndGivesNoPositions) {
    Aurel::SpirVShaderProgram otherProgram;
    otherProgram.vertexShader = aurel_test::testShaderPath("introspection.vert"); // input named "position"

    struct Case {
        const char* message;
        std::function<void(Aurel::Mesh&, Aurel::Material&)> breakIt;
    };
    // Wraps an edit of the vertex format as a function that fits breakIt. It changes a copy and
    // assigns that back, since the property can report a change only when it is assigned.
    const auto editFormat = [](auto edit) {
        return [edit](Aurel::Mesh& m, Aurel::Material&) {
            TarnGpu::VertexOptions format = m.vertexFormat.get();
            edit(format);
            m.vertexFormat = format;
        };
    };
    const Case cases[] = {
        {"Unable to find vertexPosition attribute to compute mesh local BV",
         [&](Aurel::Mesh&, Aurel::Material& mat) { mat.shaderProgram = &otherProgram; }},
        {"Unable to find vertexPosition attribute in vertexFormat for location 0. Unable to compute mesh "
         "local BV",
         editFormat([](TarnGpu::VertexOptions& f) { f.attributes[0].location = 5; })},
        {"Unable to find binding for vertexPosition attribute in vertexFormat for binding idx 1. Unable to "
         "compute "
         "mesh local BV",
         editFormat([](TarnGpu::VertexOptions& f) { f.attributes[0].binding = 1; })},
        {"VertexPosition attribute has unexpected Format type 103. Unable to compute mesh local BV",
         editFormat(
             [](TarnGpu::VertexOptions& f) { f.attributes[0].format = TarnGpu::Format::R32G32_SFLOAT; })},
        {"Unable to find vertex data for vertexPosition attribute with binding 0. Unable to compute mesh "
         "local BV",
         [](Aurel::Mesh& m, Aurel::Material&) { m.vertexBuffers = std::vector<Aurel::Buffer*>{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        // These locals hide the fixture members of the same names. Each case breaks objects of its
        // own, so no damage carries over to the next.
        Aurel::Material material;
        material.shaderProgram = &program;
        Aurel::Mesh mesh;
        mesh.setMeshData(twoTriangles());
        Aurel::MeshRenderer renderer;
        renderer.mesh = &mesh;
        renderer.material = &material;
        // The pieces are connected before the break and nothing has been asked yet, so the first
        // question already meets the broken state.
        c.breakIt(mesh, material);

        EXPECT_EQ(renderer.triangleParsingInfo(), Info{});
        // The sphere needs the same lookup again. It must reuse the cached failure, or the warning
        // would appear a second time in the text checked below.
        EXPECT_EQ(renderer.localBoundingSphere(), Aurel::BoundingSphere{});
        const std::string text = log.text();
        const std::string line = std::string("warning: ") + c.message;
        const size_t at = text.find(line);
        // An assertion rather than an expectation, because the next search starts at at + 1 and
        // means nothing if the line was not found.
        ASSERT_NE(at, std::string::npos) << text;
        // Cached: told once, not on every question.
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << text;
    }
}

TEST_F(MeshRendererTest, WithoutMaterialProgramOrMeshThereIsNothingToFind) {
    Aurel::MeshRenderer bare;
    EXPECT_EQ(bare.triangleParsingInfo(), Info{});
    EXPECT_EQ(bare.localBoundingSphere(), Aurel::BoundingSphere{});
    // A material without a program ends the lookup at its first step, even though the mesh is
    // complete. A binding of -1 marks that nothing was found, as 0 is a valid binding.
    Aurel::Material withoutProgram;
    bare.material = &withoutProgram;
    bare.mesh = &mesh;
    EXPECT_EQ(bare.triangleParsingInfo().binding, -1);
}

TEST_F(MeshRendererTest, CachesGoStaleWhenMeshMaterialOrTheirContentsChange) {
    int changes = 0;
    renderer.changed.connect([&](Aurel::MeshRenderer*) { ++changes; });
    // Fills both caches. Without this before every step, caches left stale by the previous step
    // would let cachesStale() pass even if the new change went unnoticed.
    const auto refresh = [&] {
        renderer.triangleParsingInfo();
        renderer.localBoundingSphere();
        ASSERT_FALSE(renderer.cachesStale());
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    Aurel::Mesh otherMesh;
    otherMesh.setMeshData(twoTriangles());
    Aurel::Material otherMaterial;
    Aurel::SpirVShaderProgram otherProgram;
    // The steps build on each other and must stay in this order: later ones edit otherMesh,
    // otherMaterial and otherProgram, which the renderer follows only once an earlier step has
    // attached them.
    const Step steps[] = {
        {"mesh replaced", [&] { renderer.mesh = &otherMesh; }},
        {"vertex data changes", [&] { otherMesh.vertexBuffers.get()[0]->data = std::vector<std::byte>(64); }},
        {"mesh reports a change", [&] { otherMesh.generateSphere(4, 4, 1.0f, glm::mat4(1.0f)); }},
        {"material replaced", [&] { renderer.material = &otherMaterial; }},
        {"material's program replaced", [&] { otherMaterial.shaderProgram = &otherProgram; }},
        {"program's stages change",
         [&] { otherProgram.vertexShader = aurel_test::testShaderPath("vertex_position.vert"); }},
        {"draw commands change",
         [&] { renderer.drawCommands = std::vector<Aurel::MeshRenderer::DrawCommand>{{.count = 3}}; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        refresh();
        const int before = changes;
        step.change();
        EXPECT_TRUE(renderer.cachesStale());
        // Asks for at least one signal, not exactly one, so a step that touches several properties
        // may report more than once.
        EXPECT_GT(changes, before);
    }

    // The recomputed answer is the new one: the sphere mesh's positions.
    renderer.drawCommands = std::vector<Aurel::MeshRenderer::DrawCommand>{};
    EXPECT_EQ(renderer.triangleParsingInfo().binding, 0);
    // With no draw commands the whole mesh counts again. A sphere of radius 1 has a box from -1 to
    // 1 on each axis, and half its diagonal is √3.
    EXPECT_NEAR(renderer.localBoundingSphere().radius, std::sqrt(3.0f), 1e-5f);
}

TEST_F(MeshRendererTest, OldMeshAndMaterialAreNoLongerFollowed) {
    Aurel::Mesh otherMesh;
    Aurel::Material otherMaterial;
    renderer.mesh = &otherMesh;
    renderer.material = &otherMaterial;
    // Both questions are asked first so that the caches are up to date; otherwise the final check
    // on cachesStale() would fail without any change to the old objects.
    renderer.triangleParsingInfo();
    renderer.localBoundingSphere();
    int changes = 0;
    renderer.changed.connect([&](Aurel::MeshRenderer*) { ++changes; });
    mesh.generatePlane(1.0f, 1.0f, {2, 2}, glm::mat4(1.0f));
    material.shaderProgram = nullptr;
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(renderer.cachesStale());
}

TEST_F(MeshRendererTest, EntityChangeAndDestroyedMeshAreReported) {
    Aurel::Entity entity;
    auto component = std::make_unique<Aurel::MeshRenderer>();
    int changes = 0;
    component->changed.connect([&](Aurel::MeshRenderer*) { ++changes; });
    // Moving the pointer hands over ownership but leaves the component at its address, so the
    // connection made above still counts the signal sent when it joins the entity.
    entity.addComponent(std::move(component));
    EXPECT_EQ(changes, 1);

    auto transient = std::make_unique<Aurel::Mesh>();
    transient->setMeshData(twoTriangles());
    renderer.mesh = transient.get();
    // Caches a sphere for the mesh about to be destroyed. The empty sphere expected afterwards
    // then shows that the cached one was dropped along with the pointer.
    renderer.localBoundingSphere();
    transient.reset();
    EXPECT_EQ(renderer.mesh.get(), nullptr);
    EXPECT_EQ(renderer.localBoundingSphere(), Aurel::BoundingSphere{});
}

} // namespace
