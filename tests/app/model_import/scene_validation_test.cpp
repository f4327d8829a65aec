// The last gate before a renderer: every promise of an imported scene,
// broken one at a time on an otherwise sound scene.
#include "model_import/model_importer.h"
#include "model_import/scene_validation.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds one sound scene, breaks a single promise of it and expects validateImportedScene to name
// that promise. The validator returns its finding as text, and an empty text means the scene is
// sound. Each case starts from a fresh scene and compares the whole message, so a case should
// break nothing else, or another finding could be reported instead. The scene holds one mesh, one
// material and one image, which is why index 1 is already out of range for them.
all::ImportedScene soundScene() {
    all::ImportedScene scene;
    all::ImportedPrimitive triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    triangle.indices = {0, 1, 2};
    triangle.material = 0;
    scene.meshes.push_back({"m", {triangle}});
    all::ImportedMaterial material;
    material.baseColorTexture.image = 0;
    scene.materials.push_back(material);
    scene.images.push_back({"i", 1, 1, {255, 0, 0, 255}});
    scene.nodes.push_back({"root", -1, glm::mat4(1.0f), -1});
    scene.nodes.push_back({"child", 0, glm::mat4(1.0f), 0});
    return scene;
}

// One broken promise: apply changes a sound scene in place, and message is the validator's entire
// answer, numbers included.
struct Breakage {
    const char* name;
    std::function<void(all::ImportedScene&)> apply;
    const char* message;
};

// Every ordered comparison with NaN is false, so a check by greater or less than alone can miss
// it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class Validation : public testing::TestWithParam<Breakage> {};

// The broken cases rely on this: were the sound scene refused, its message could hide the one a
// case expects.
TEST(Validation, SoundSceneHasNoProblem) {
    EXPECT_EQ(all::validateImportedScene(soundScene(), {}), "");
}

TEST_P(Validation, NamesTheBrokenPromise) {
    all::ImportedScene scene = soundScene();
    GetParam().apply(scene);
    EXPECT_EQ(all::validateImportedScene(scene, {}), GetParam().message);
}

// Returns a reference, so the cases change the scene itself; the sound scene has just this one
// primitive.
all::ImportedPrimitive& primitive(all::ImportedScene& scene) {
    return scene.meshes[0].primitives[0];
}

INSTANTIATE_TEST_SUITE_P(
    Promises, Validation,
    testing::Values(Breakage{"IndexPastVertices", [](auto& s) { primitive(s).indices[2] = 3; },
                             "index 3 past the mesh's 3 vertices"},
                    Breakage{"IndexCount", [](auto& s) { primitive(s).indices.push_back(0); },
                             "a triangle list whose index count is no multiple of three"},
                    Breakage{"ShortAttribute", [](auto& s) { primitive(s).normals.pop_back(); },
                             "a mesh whose attributes differ in length"},
                    Breakage{"NaNPosition", [](auto& s) { primitive(s).positions[1].y = kNaN; },
                             "a vertex position that is not a finite number"},
                    Breakage{"InfiniteTexCoord",
                             [](auto& s) {
                                 // Three entries match the three positions, so the lengths agree
                                 // and only the infinite values break a promise.
                                 primitive(s).texCoords[1].assign(
                                     3, glm::vec2(std::numeric_limits<float>::infinity()));
                             },
                             "a vertex attribute that is not a finite number"},
                    Breakage{"MaterialOutOfRange", [](auto& s) { primitive(s).material = 1; },
                             "a mesh names material 1 of 1"},
                    Breakage{"ImageOutOfRange", [](auto& s) { s.materials[0].baseColorTexture.image = 2; },
                             "a material names image 2 of 1"},
                    Breakage{"TexCoordSet",
                             [](auto& s) {
                                 // Image 0 exists, so only the set number 2 is out of range.
                                 s.materials[0].normalTexture = {0, 2};
                             },
                             "a material uses texture coordinate set 2 (only 0 and 1 are read)"},
                    Breakage{"WrapMode",
                             [](auto& s) {
                                 s.materials[0].baseColorTexture.sampler.wrapT = all::ImportedWrap(3);
                             },
                             "a texture of wrap mode 3"},
                    Breakage{"MagnifiedWithAMipmap",
                             [](auto& s) {
                                 // NearestMipmapNearest is 2, a valid enum value, but its mipmap
                                 // form has no meaning when magnifying.
                                 s.materials[0].baseColorTexture.sampler.magFilter =
                                     all::ImportedFilter::NearestMipmapNearest;
                             },
                             "a texture magnified with filter 2"},
                    Breakage{"MinFilter",
                             [](auto& s) {
                                 s.materials[0].baseColorTexture.sampler.minFilter = all::ImportedFilter(6);
                             },
                             "a texture minified with filter 6"},
                    Breakage{"ChildBeforeParent", [](auto& s) { s.nodes[0].parent = 1; },
                             "node 0 comes before its parent"},
                    Breakage{"MeshOutOfRange", [](auto& s) { s.nodes[1].mesh = 5; },
                             "node 1 names mesh 5 of 1"},
                    Breakage{"NaNTransform", [](auto& s) { s.nodes[1].local[3].x = kNaN; },
                             "node 1 has a transform that is not finite"},
                    Breakage{"ImageSize", [](auto& s) { s.images[0].width = 2; },
                             "image \"i\" whose pixels do not match its size"},
                    Breakage{"DeepTree",
                             [](auto& s) {
                                 // The size is read before the push, so each node's parent is the
                                 // one before it: the first new node, number 2, hangs from node 1.
                                 // Root, child and 300 more make a chain of 302 levels, with every
                                 // parent ahead of its child so that the order rule still holds.
                                 for (int i = 0; i < 300; ++i)
                                     s.nodes.push_back({"", int(s.nodes.size()) - 1, glm::mat4(1.0f), -1});
                             },
                             "a node tree deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
