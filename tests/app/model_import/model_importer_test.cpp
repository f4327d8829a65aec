// The model importer over the generated fixtures (every format, every
// material feature) and over broken files: each fixture reads with what it
// holds, each broken file is refused with its reason or read without the
// broken part, never a crash or a hang.
#include "model_import/model_importer.h"
#include "temp_folder.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Both folders come from macros that the build must define as string paths.
const fs::path kFixtures = DUOSCOPE_IMPORT_FIXTURES_DIR;
const fs::path kBroken = DUOSCOPE_BROKEN_CORPUS_DIR;

all::ImportResult load(const fs::path& path, const all::ImportOptions& options = {}) {
    return all::importModel(path, options);
}

// The first material of that name, or null if there is none. The pointer goes into the scene's own
// list, so the scene must outlive it.
const all::ImportedMaterial* material(const all::ImportedScene& scene, const std::string& name) {
    for (const all::ImportedMaterial& m : scene.materials)
        if (m.name == name)
            return &m;
    return nullptr;
}

// Counts each mesh once, however many nodes place it. Three indices make a triangle.
std::size_t triangles(const all::ImportedScene& scene) {
    std::size_t count = 0;
    for (const all::ImportedMesh& mesh : scene.meshes)
        for (const all::ImportedPrimitive& primitive : mesh.primitives)
            count += primitive.indices.size() / 3;
    return count;
}

// Pixels lie row by row from the top, four bytes each: in a picture 8 wide, x = 5 and y = 1 start
// at byte (8 + 5) x 4 = 52. The caller must stay within the picture, since nothing is checked
// here.
glm::u8vec4 texel(const all::ImportedImage& image, int x, int y) {
    const std::size_t at = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// Every fixture: what each format carries through the importer.
struct FixtureCase {
    // Relative to the fixtures folder; the extension also selects the reader and, in most cases,
    // names the test.
    const char* file;
    std::size_t triangles;
    std::size_t materials;
    std::size_t images;
};

class Fixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(Fixture, ReadsWithoutWarnings) {
    const FixtureCase& c = GetParam();
    const all::ImportResult result = load(kFixtures / c.file);
    ASSERT_TRUE(result) << result.error;
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    EXPECT_EQ(triangles(*result.scene), c.triangles);
    EXPECT_EQ(result.scene->materials.size(), c.materials);
    EXPECT_EQ(result.scene->images.size(), c.images);
    // Every primitive leaves with normals, whatever the file gave.
    for (const all::ImportedMesh& mesh : result.scene->meshes)
        for (const all::ImportedPrimitive& primitive : mesh.primitives)
            EXPECT_EQ(primitive.normals.size(), primitive.positions.size());
}

// 11 quads; 7 pictures plus the metallic-roughness one made from the
// specular-glossiness texture.
INSTANTIATE_TEST_SUITE_P(
    Formats, Fixture,
    testing::Values(FixtureCase{"gltf/materials.gltf", 22, 11, 8},
                    FixtureCase{"glb/materials.glb", 22, 11, 8}, FixtureCase{"obj/textured.obj", 7, 2, 1},
                    FixtureCase{"fbx/quads.fbx", 22, 11, 0}, FixtureCase{"ply/quad.ply", 2, 1, 0},
                    FixtureCase{"stl/quad.stl", 2, 1, 0}, FixtureCase{"gltf/samplers_wrap.gltf", 6, 3, 1},
                    FixtureCase{"gltf/samplers_filter.gltf", 4, 2, 1}),
    [](const auto& info) {
        // Test names must be unique and hold no dot or slash. The suffix without its dot is enough
        // for most files, but the two sampler files share "gltf" with the materials file and go by
        // their stem instead.
        const fs::path file(info.param.file);
        std::string name = file.extension().string().substr(1);
        if (file.stem().string().rfind("samplers_", 0) == 0)
            name = file.stem().string();
        return name;
    });

// Each texture keeps the sampler it names; three textures over one picture
// share the image and differ only in how it is read.
TEST(GltfImport, TexturesKeepTheirSamplers) {
    using all::ImportedFilter;
    using all::ImportedWrap;
    const all::ImportResult wrap = load(kFixtures / "gltf/samplers_wrap.gltf");
    ASSERT_TRUE(wrap) << wrap.error;
    const std::pair<const char*, ImportedWrap> wraps[] = {{"Clamped", ImportedWrap::ClampToEdge},
                                                          {"Mirrored", ImportedWrap::MirroredRepeat},
                                                          {"Repeated", ImportedWrap::Repeat}};
    for (const auto& [name, mode] : wraps) {
        const all::ImportedMaterial* m = material(*wrap.scene, name);
        ASSERT_TRUE(m) << name;
        // All three materials point at image 0, so the shared picture is stored once while the
        // wrap modes differ.
        EXPECT_EQ(m->baseColorTexture.image, 0) << name;
        EXPECT_EQ(m->baseColorTexture.sampler.wrapS, mode) << name;
        EXPECT_EQ(m->baseColorTexture.sampler.wrapT, mode) << name;
    }
    const all::ImportResult filter = load(kFixtures / "gltf/samplers_filter.gltf");
    ASSERT_TRUE(filter) << filter.error;
    const all::ImportedSampler nearest = material(*filter.scene, "Nearest")->baseColorTexture.sampler;
    EXPECT_EQ(nearest.magFilter, ImportedFilter::Nearest);
    EXPECT_EQ(nearest.minFilter, ImportedFilter::Nearest);
    const all::ImportedSampler linear = material(*filter.scene, "Linear")->baseColorTexture.sampler;
    EXPECT_EQ(linear.magFilter, ImportedFilter::Linear);
    EXPECT_EQ(linear.minFilter, ImportedFilter::LinearMipmapLinear);
    // A texture naming no sampler reads as glTF means it.
    const all::ImportResult plain = load(kFixtures / "gltf/feature_Textured.gltf");
    ASSERT_TRUE(plain) << plain.error;
    // A default-constructed sampler stands for glTF's defaults: the cases below spell them out as
    // Repeat both ways, Linear and LinearMipmapLinear.
    EXPECT_EQ(material(*plain.scene, "Textured")->baseColorTexture.sampler, all::ImportedSampler{});
}

// Values outside glTF's lists, or a sampler past the end, leave the default
// in place and say so; the mipmap forms are minification's only.
TEST(GltfImport, UnknownSamplerValuesAreDefaultedWithAWarning) {
    using all::ImportedFilter;
    using all::ImportedWrap;
    // The JSON list that replaces the fixture's samplers, the index the first texture uses, and
    // the sampler and number of warnings that must result.
    struct Case {
        const char* samplers;
        int sampler;
        all::ImportedSampler expected;
        std::size_t warnings;
    };
    // The first case is wholly valid. In the second only the unknown wrapS falls back, while wrapT
    // keeps its value. In the third, 9987 is a mipmap filter and so no magnification filter, and 1
    // is no filter at all: two warnings. The last asks for sampler 4 of a list of one.
    const Case cases[] = {
        {R"([{"wrapS":33648,"wrapT":33071,"magFilter":9728,"minFilter":9985}])",
         0,
         {ImportedWrap::MirroredRepeat, ImportedWrap::ClampToEdge, ImportedFilter::Nearest,
          ImportedFilter::LinearMipmapNearest},
         0},
        {R"([{"wrapS":12345,"wrapT":33071}])",
         0,
         {ImportedWrap::Repeat, ImportedWrap::ClampToEdge, ImportedFilter::Linear,
          ImportedFilter::LinearMipmapLinear},
         1},
        {R"([{"magFilter":9987,"minFilter":1}])", 0, {}, 2},
        {R"([{"wrapS":33071}])", 4, {}, 1},
    };
    // The filter fixture with its first quad's sampler swapped for the case's.
    std::ifstream file(kFixtures / "gltf/samplers_filter.gltf");
    const std::string fixture((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The new list goes between these two places, so the fixture must keep "samplers" directly
    // before "textures" and be written without spaces there.
    const std::size_t from = fixture.find(R"("samplers":)"), to = fixture.find(R"(,"textures":)");
    // A missing marker would make substr() throw, or cut the document in the wrong place.
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    for (const Case& c : cases) {
        std::string json = fixture.substr(0, from) + R"("samplers":)" + c.samplers + fixture.substr(to);
        const std::string first = R"({"source":0,"sampler":0})", second = R"({"source":0,"sampler":1})";
        // The index must not be 1 in any case: this text would then equal the second texture's,
        // and the next search would find the wrong one.
        json.replace(json.find(first), first.size(),
                     R"({"source":0,"sampler":)" + std::to_string(c.sampler) + "}");
        // The second texture loses its sampler, because index 1 lies past the end of a one-entry
        // list and would add a warning of its own. It then doubles as a check that a texture
        // without a sampler gets the default.
        json.replace(json.find(second), second.size(), R"({"source":0})");
        // Read from memory; the name is there for its suffix, which tells the importer the format.
        const all::ImportResult result = all::importModelBytes(
            std::span(reinterpret_cast<const unsigned char*>(json.data()), json.size()), "x.gltf", {});
        ASSERT_TRUE(result) << c.samplers << ": " << result.error;
        EXPECT_EQ(material(*result.scene, "Nearest")->baseColorTexture.sampler, c.expected) << c.samplers;
        EXPECT_EQ(material(*result.scene, "Linear")->baseColorTexture.sampler, all::ImportedSampler{});
        EXPECT_EQ(result.warnings.size(), c.warnings) << c.samplers;
    }
}

TEST(GltfImport, EveryMaterialFeatureArrives) {
    const all::ImportResult result = load(kFixtures / "gltf/materials.gltf");
    ASSERT_TRUE(result) << result.error;
    const all::ImportedScene& scene = *result.scene;

    const auto* base = material(scene, "BaseColor");
    ASSERT_TRUE(base);
    EXPECT_FLOAT_EQ(base->baseColorFactor.r, 0.8f);
    EXPECT_FLOAT_EQ(base->metallicFactor, 0.0f);
    EXPECT_FLOAT_EQ(base->roughnessFactor, 0.6f);

    const auto* textured = material(scene, "Textured");
    // Presence is asserted first, because the texture's image number is then used directly as an
    // index into the scene's images.
    ASSERT_TRUE(textured && textured->baseColorTexture.present());
    const all::ImportedImage& checker = scene.images[std::size_t(textured->baseColorTexture.image)];
    ASSERT_EQ(checker.width, 8);
    // Yellow in the top-left cell, blue in the next: rows from the top.
    EXPECT_GT(texel(checker, 0, 0).r, 200);
    // The picture is 8 pixels wide, so x = 5 lies in the right half of the top row. Red tells
    // yellow from blue: high in one, low in the other.
    EXPECT_LT(texel(checker, 5, 0).r, 60);

    const auto* normal = material(scene, "NormalMapped");
    ASSERT_TRUE(normal && normal->normalTexture.present());
    EXPECT_FLOAT_EQ(normal->normalScale, 0.8f);

    const auto* emissive = material(scene, "Emissive");
    ASSERT_TRUE(emissive && emissive->emissiveTexture.present());
    EXPECT_FLOAT_EQ(emissive->emissiveFactor.g, 1.0f);
    EXPECT_FLOAT_EQ(emissive->emissiveStrength, 2.0f);

    const auto* mask = material(scene, "AlphaMask");
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->alphaMode, all::ImportedAlphaMode::Mask);
    EXPECT_FLOAT_EQ(mask->alphaCutoff, 0.4f);
    EXPECT_EQ(material(scene, "AlphaBlend")->alphaMode, all::ImportedAlphaMode::Blend);
    EXPECT_TRUE(material(scene, "DoubleSided")->doubleSided);
    // The plain material is checked as well, so a reader that marked all materials double-sided
    // would not pass.
    EXPECT_FALSE(base->doubleSided);

    const auto* transformed = material(scene, "Transformed");
    ASSERT_TRUE(transformed);
    const all::ImportedTexture& t = transformed->baseColorTexture;
    EXPECT_EQ(t.texCoord, 1) << "the transform's texCoord overrides the texture's";
    EXPECT_FLOAT_EQ(t.offset.x, 0.5f);
    EXPECT_FLOAT_EQ(t.offset.y, 0.25f);
    EXPECT_FLOAT_EQ(t.rotation, 0.5f);
    EXPECT_FLOAT_EQ(t.scale.y, 3.0f);

    EXPECT_TRUE(material(scene, "Unlit")->unlit);
    EXPECT_FALSE(base->unlit);

    // Specular-glossiness: white specular is a metal; the texture's
    // glossiness (alpha 0.75 x factor 0.8) becomes roughness 0.4 in green.
    const auto* specGloss = material(scene, "SpecGloss");
    ASSERT_TRUE(specGloss && specGloss->metallicRoughnessTexture.present());
    const all::ImportedImage& converted =
        scene.images[std::size_t(specGloss->metallicRoughnessTexture.image)];
    // The numbers in full: glossiness 0.75 x 0.8 = 0.6, roughness 1 - 0.6 = 0.4, stored as 0.4 x
    // 255 = 102 with room for rounding. Blue holds the metallic part in glTF's layout, so it must
    // be high for a metal.
    EXPECT_NEAR(texel(converted, 0, 0).g, 0.4 * 255, 2);
    EXPECT_GT(texel(converted, 0, 0).b, 200);
    EXPECT_FLOAT_EQ(specGloss->baseColorFactor.r, 0.6f);

    const auto* metalRough = material(scene, "MetalRough");
    ASSERT_TRUE(metalRough && metalRough->metallicRoughnessTexture.present() &&
                metalRough->occlusionTexture.present());
    EXPECT_FLOAT_EQ(metalRough->occlusionStrength, 0.7f);
}

TEST(GltfImport, NodesMeshesAndAttributes) {
    const all::ImportResult result = load(kFixtures / "gltf/materials.gltf");
    ASSERT_TRUE(result) << result.error;
    const all::ImportedScene& scene = *result.scene;
    // One root and eleven quads: node 0 has no parent, and nodes 1 to 11 are the quads.
    ASSERT_EQ(scene.nodes.size(), 12u);
    EXPECT_EQ(scene.nodes[0].parent, -1);
    // GLM matrices are indexed by column, so [3] is the translation and [2] the direction of the
    // local z axis.
    const std::vector<glm::mat4> world = scene.worldTransforms();
    // Quads in a row 1.25 apart, in the file's order, the seventh turned round.
    EXPECT_NEAR(world[1][3].x, -6.25f, 1e-4f);
    // Eleven quads 1.25 apart and centred on 0 reach 5 x 1.25 = 6.25 to either side, with node 6
    // in the middle.
    EXPECT_NEAR(world[11][3].x, 6.25f, 1e-4f);
    // A quad that had not been turned would have +1 here; half a turn points its z axis the other
    // way.
    EXPECT_NEAR(world[7][2].z, -1.0f, 1e-5f);
    const all::ImportedPrimitive& quad = scene.meshes[std::size_t(scene.nodes[1].mesh)].primitives.at(0);
    EXPECT_EQ(quad.positions.size(), 4u);
    EXPECT_EQ(quad.tangents.size(), 4u);
    EXPECT_EQ(quad.texCoords[1].size(), 4u);
    EXPECT_EQ(quad.colors.size(), 4u);
    // Two triangles sharing the edge from corner 0 to corner 2. The exact order is compared,
    // because swapping two corners would flip the side a triangle faces.
    EXPECT_EQ(quad.indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
    // The first index picks the second set of texture coordinates, the other the quad's second
    // corner.
    EXPECT_FLOAT_EQ(quad.texCoords[1][1].x, 0.5f);
}

TEST(GltfImport, GlbHoldsTheSameSceneAsGltf) {
    const all::ImportResult text = load(kFixtures / "gltf/materials.gltf");
    const all::ImportResult binary = load(kFixtures / "glb/materials.glb");
    // Both errors are printed, since either of the two files may be the one that failed.
    ASSERT_TRUE(text && binary) << text.error << binary.error;
    // Equal sizes are asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(text.scene->images.size(), binary.scene->images.size());
    for (std::size_t i = 0; i < text.scene->images.size(); ++i)
        EXPECT_EQ(text.scene->images[i].rgba, binary.scene->images[i].rgba) << "image " << i;
    ASSERT_EQ(text.scene->materials.size(), binary.scene->materials.size());
    for (std::size_t i = 0; i < text.scene->materials.size(); ++i) {
        // The image numbers must agree too, not just the pictures, so both files have to list
        // their images in the same order.
        EXPECT_EQ(text.scene->materials[i].baseColorTexture.image,
                  binary.scene->materials[i].baseColorTexture.image);
        EXPECT_EQ(text.scene->materials[i].alphaMode, binary.scene->materials[i].alphaMode);
    }
    EXPECT_EQ(text.scene->meshes[0].primitives[0].positions, binary.scene->meshes[0].primitives[0].positions);
}

TEST(ObjImport, MaterialsTexturesAndPolygons) {
    const all::ImportResult result = load(kFixtures / "obj/textured.obj");
    ASSERT_TRUE(result) << result.error;
    const all::ImportedScene& scene = *result.scene;
    const auto* red = material(scene, "Red");
    const auto* checker = material(scene, "Checker");
    ASSERT_TRUE(red && checker);
    EXPECT_FLOAT_EQ(red->baseColorFactor.r, 0.8f);
    EXPECT_FALSE(red->baseColorTexture.present());
    ASSERT_TRUE(checker->baseColorTexture.present());
    // Phong's exponent 50 as roughness.
    EXPECT_NEAR(red->roughnessFactor, std::sqrt(2.0f / 52.0f), 1e-5f);
    for (const all::ImportedPrimitive& p : scene.meshes.at(0).primitives) {
        const auto& m = scene.materials[std::size_t(p.material)];
        // Comparing addresses works because material() returned a pointer into this same list.
        if (&m == checker) {
            // The textured face is one quad: four corners and two triangles, hence six indices.
            ASSERT_EQ(p.texCoords[0].size(), 4u);
            // OBJ's v = 0 is the picture's bottom row.
            EXPECT_FLOAT_EQ(p.texCoords[0][0].y, 1.0f);
            EXPECT_EQ(p.indices.size(), 6u);
        } else {
            // The quad and the pentagon fanned: 2 + 3 triangles.
            EXPECT_EQ(p.indices.size(), 15u);
        }
    }
}

TEST(AssimpImport, PlyKeepsVertexColours) {
    const all::ImportResult result = load(kFixtures / "ply/quad.ply");
    ASSERT_TRUE(result) << result.error;
    const all::ImportedPrimitive& p = result.scene->meshes.at(0).primitives.at(0);
    // One colour per vertex, asserted before the first is read; a file whose colours were dropped
    // would leave the list empty.
    ASSERT_EQ(p.colors.size(), p.positions.size());
    EXPECT_FLOAT_EQ(p.colors[0].r, 1.0f);
    EXPECT_FLOAT_EQ(p.colors[0].g, 0.0f);
}

// Broken files: refused with the reason, or read with what is sound in them.
struct BrokenCase {
    const char* file;
    const char* error; // nullptr: reads, with `warning` among the warnings
    const char* warning;
};

class Broken : public testing::TestWithParam<BrokenCase> {};

TEST_P(Broken, EndsWithItsReason) {
    const BrokenCase& c = GetParam();
    const all::ImportResult result = load(kBroken / c.file);
    if (c.error) {
        EXPECT_FALSE(result);
        // A part of the message is enough, so the cases need not repeat the file names or numbers
        // around it.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    } else {
        ASSERT_TRUE(result) << result.error;
        // All warnings are joined into one text, so the expected one may stand anywhere in the
        // list.
        std::string all;
        for (const std::string& line : result.warnings)
            all += line + "\n";
        EXPECT_NE(all.find(c.warning), std::string::npos) << all;
    }
}

// Many OBJ files share one reason: a face with a bad corner is dropped, and the file is refused
// when no face is left. Where other faces survive, the file reads, as the case with missing
// indices shows with its warning. Numbers in a reason belong to the file: index 7 in a mesh of 3
// vertices, or 5 announced entries where 3 are held.
INSTANTIATE_TEST_SUITE_P(
    Corpus, Broken,
    testing::Values(
        BrokenCase{"gltf_accessor_overrun.gltf", "runs past the end of its buffer view", nullptr},
        BrokenCase{"gltf_accessor_offset_overrun.gltf", "runs past the end of its buffer view", nullptr},
        BrokenCase{"gltf_huge_count.gltf", "runs past the end of its buffer view", nullptr},
        BrokenCase{"gltf_index_overrun.gltf", "index 7 past the mesh's 3 vertices", nullptr},
        BrokenCase{"gltf_node_chain.gltf", "a node tree deeper than 256 levels", nullptr},
        BrokenCase{"gltf_data_uri_case.gltf", "not a data URI", nullptr},
        BrokenCase{"gltf_buffer_parent_path.gltf", "model's folder", nullptr},
        BrokenCase{"gltf_buffer_absolute_path.gltf", "outside the model's folder", nullptr},
        BrokenCase{"gltf_buffer_file_url.gltf", "outside the model's folder", nullptr},
        BrokenCase{"gltf_image_parent_path.gltf", "model's folder", nullptr},
        BrokenCase{"gltf_buffer_missing.gltf", "no_such_buffer.bin", nullptr},
        BrokenCase{"gltf_garbage.gltf", "does not read as JSON", nullptr},
        BrokenCase{"gltf_empty.gltf", "an empty file", nullptr},
        BrokenCase{"glb_chunk_past_end.glb", "JSON chunk does not fit", nullptr},
        BrokenCase{"glb_truncated.glb", "declares", nullptr},
        BrokenCase{"glb_image_past_end.glb", "runs past the end of its buffer", nullptr},
        BrokenCase{"glb_buffer_parent_path.glb", "model's folder", nullptr},
        // Decoded once for all 4,000 images, and found to be no picture.
        BrokenCase{"glb_many_images.glb", nullptr, "not a PNG, JPEG, TGA or BMP picture"},
        BrokenCase{"obj_face_cut_cr.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_face_cut_form_feed.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_face_cut_nul.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_face_trailing_slash.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_two_corners.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_out_of_range.obj", "no face of three corners", nullptr},
        // An index past any count names no vertex, whatever it wraps to in 32 bits.
        BrokenCase{"obj_huge_index.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_huge_polygon.obj", nullptr, ""}, BrokenCase{"obj_many_groups.obj", nullptr, ""},
        BrokenCase{"obj_empty.obj", "an empty file", nullptr},
        BrokenCase{"obj_garbage.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_truncated.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_points_and_lines.obj", "no face of three corners", nullptr},
        BrokenCase{"obj_missing_indices.obj", nullptr, "1 faces that name vertices, texture coordinates"},
        BrokenCase{"obj_huge_count.obj", nullptr, ""},
        BrokenCase{"fbx_truncated.fbx", "does not read", nullptr},
        // Its body is read as header: lines PLY does not have.
        BrokenCase{"ply_header_without_end.ply", "a PLY header line that PLY does not have", nullptr},
        BrokenCase{"ply_short_elements.ply", "announce 5 entries but that holds 3", nullptr},
        BrokenCase{"fbx_huge_count.fbx", "does not read", nullptr}),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so the dot becomes an underscore as
        // well. The suffix stays in the name, which keeps obj_empty and gltf_empty style names
        // readable by format.
        std::string name = info.param.file;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(BrokenImport, HugePolygonAndManyGroupsStayOnePrimitive) {
    // Fanned, not ear-clipped: 199,998 triangles.
    const all::ImportResult polygon = load(kBroken / "obj_huge_polygon.obj");
    ASSERT_TRUE(polygon) << polygon.error;
    // A fan over n corners gives n - 2 triangles, so this polygon has 200,000 corners.
    EXPECT_EQ(triangles(*polygon.scene), 199998u);
    // Groups share their material's primitive: one draw, not 50,000.
    const all::ImportResult groups = load(kBroken / "obj_many_groups.obj");
    ASSERT_TRUE(groups) << groups.error;
    // The triangle count alone would not show a split by group; the number of primitives does.
    EXPECT_EQ(groups.scene->meshes.at(0).primitives.size(), 1u);
    EXPECT_EQ(triangles(*groups.scene), 50000u);
}

// Files that cannot be committed: made here, each next to a sound model.
TEST(BrokenImport, DevicesPipesAndLinksOutOfTheFolder) {
    // Two separate folders: the models lie in one, and the file that must stay out of reach in the
    // other.
    TempFolder outside;
    TempFolder folder;
    // OBJ counts vertices from 1, so this face names all three.
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    outside.file("secret.mtl", "newmtl Secret\nKd 1 0 0\n");
    // /dev/zero never ends, so reading it to the end would not return.
    ASSERT_EQ(symlink("/dev/zero", (folder.path / "zero.obj").c_str()), 0);
    // Opening a pipe for reading normally waits for a writer, and there is none here: a reader
    // that opened it like a file would hang the test.
    ASSERT_EQ(mkfifo((folder.path / "pipe.obj").c_str(), 0600), 0);
    // The link's own path lies inside the model's folder and only its target lies outside, so
    // comparing the names as written would not notice it.
    ASSERT_EQ(symlink((outside.path / "secret.mtl").c_str(), (folder.path / "linked.mtl").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (folder.path / "zero.png").c_str()), 0);
    const fs::path linkedMaterials =
        folder.file("linked.obj", "mtllib linked.mtl\nusemtl Secret\n" + triangle);
    // The material library is written after the model that names it, which is fine as long as both
    // exist before the first load below.
    const fs::path zeroTexture =
        folder.file("zero_texture.obj", "mtllib zero.mtl\nusemtl Z\nvt 0 0\n" + triangle);
    folder.file("zero.mtl", "newmtl Z\nmap_Kd zero.png\n");

    const all::ImportResult device = load(folder.path / "zero.obj");
    // The whole text is compared, so the reason must name the kind of file that was found.
    EXPECT_EQ(device.error, "a device, not a regular file");
    const all::ImportResult pipe = load(folder.path / "pipe.obj");
    EXPECT_EQ(pipe.error, "a pipe, not a regular file");
    const all::ImportResult linked = load(linkedMaterials);
    EXPECT_FALSE(linked);
    // The model itself is sound; the library behind the link is what gets it refused.
    EXPECT_NE(linked.error.find("outside the model's folder"), std::string::npos) << linked.error;
    // A texture linked to a device lies outside the folder too.
    const all::ImportResult texture = load(zeroTexture);
    EXPECT_FALSE(texture);
    EXPECT_EQ(texture.error, "zero.png: outside the model's folder");
}

TEST(BrokenImport, MissingTextureIsLeftOutWithAWarning) {
    TempFolder folder;
    // The model and its buffer are copied but not its pictures, so the geometry is complete and
    // only the images are missing.
    fs::copy_file(kFixtures / "gltf/materials.gltf", folder.path / "materials.gltf");
    fs::copy_file(kFixtures / "gltf/materials.bin", folder.path / "materials.bin");
    const all::ImportResult result = load(folder.path / "materials.gltf");
    ASSERT_TRUE(result) << result.error;
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_NE(result.warnings.front().find("checker.png"), std::string::npos) << result.warnings.front();
    // The material itself stays in the scene and merely loses its texture.
    EXPECT_FALSE(material(*result.scene, "Textured")->baseColorTexture.present());
}

TEST(BrokenImport, DecodedImageLimitsAreNamed) {
    all::ImportOptions options;
    // The first picture fits into 300 bytes, while a second of the same size would bring the sum
    // to 512. The limit appears as "0 MB" in the warning because 300 bytes are less than one whole
    // megabyte.
    options.limits.maxDecodedImageBytes = 300; // one 8 x 8 picture is 256 bytes
    const all::ImportResult budget = load(kFixtures / "gltf/materials.gltf", options);
    // Going over the budget costs pictures, not the model, so the import still succeeds.
    ASSERT_TRUE(budget) << budget.error;
    ASSERT_FALSE(budget.warnings.empty());
    EXPECT_NE(budget.warnings.front().find("exceed 0 MB decoded"), std::string::npos)
        << budget.warnings.front();
    // Back to the defaults, so that the byte budget cannot cause the next warning.
    options = {};
    options.limits.maxImageSide = 4;
    const all::ImportResult side = load(kFixtures / "obj/textured.obj", options);
    ASSERT_TRUE(side) << side.error;
    ASSERT_FALSE(side.warnings.empty());
    EXPECT_NE(side.warnings.front().find("8 x 8 pixels, more than the 4"), std::string::npos)
        << side.warnings.front();
}

TEST(ImportCancellation, StopsBeforeAndWhileReading) {
    // The importer gets a pointer to this flag, so the flag must live until the last import has
    // returned.
    std::atomic<bool> cancel{true};
    all::ImportOptions options;
    options.cancel = &cancel;
    const all::ImportResult before = load(kFixtures / "gltf/materials.gltf", options);
    // Cancelling has its own flag, apart from the error, and leaves no scene behind.
    EXPECT_TRUE(before.cancelled);
    EXPECT_FALSE(before);

    // Set from the loader's own progress report, part way through.
    for (const char* file : {"gltf/materials.gltf", "fbx/quads.fbx"}) {
        // The import before left the flag set, and without this reset the next one would stop
        // before it began.
        cancel = false;
        options.progress = [&](float done) {
            // A report of 0 may come before any work is done; waiting for more than that makes
            // sure the import was under way.
            if (done > 0.0f)
                cancel = true;
        };
        const all::ImportResult during = load(kFixtures / file, options);
        EXPECT_TRUE(during.cancelled) << file;
        EXPECT_FALSE(during) << file;
    }
    // A huge OBJ is polled between faces.
    cancel = true;
    // Removes the callback, whose work is done: the flag is already set when this import starts.
    options.progress = {};
    EXPECT_TRUE(load(kBroken / "obj_huge_polygon.obj", options).cancelled);
}

TEST(ImportFormats, UnknownSuffixAndFolderlessBytes) {
    // The suffix alone decides here, and the message quotes it with its dot.
    EXPECT_EQ(load(kBroken / "dds_garbage.dds").error, "not a model file this program reads (.dds)");
    // Bytes without a folder name no other file.
    const std::string obj = "mtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const all::ImportResult result = all::importModelBytes(
        std::span(reinterpret_cast<const unsigned char*>(obj.data()), obj.size()), "x.obj", {});
    EXPECT_FALSE(result) << "a material library with no folder is outside it";
    EXPECT_NE(result.error.find("outside the model's folder"), std::string::npos) << result.error;
}

} // namespace

// Node graphs that are no tree, and GLB containers that lie about their
// chunks: refused before any node is read twice or any byte past the end.
struct DocumentCase {
    // Serves as the test's name too, so it must be unique and made of letters and digits.
    const char* name;
    // A std::string and not a C string, because GLB headers contain zero bytes.
    std::string bytes;
    const char* error;
};

// The four bytes in the machine's own order. GLB numbers are little-endian, so the machine must be
// too. The explicit length keeps zero bytes, at which a C string would end.
std::string u32(std::uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// The scenes text is put in front of "nodes" as it stands, so it must bring its own trailing
// comma, as in "scenes":[{"nodes":[0]}], and may be empty.
std::string nodes(const std::string& nodes, const std::string& scenes = "") {
    return R"({"asset":{"version":"2.0"},)" + scenes + R"("nodes":)" + nodes + "}";
}

// Builds a GLB with a single JSON chunk. A negative length means the true one, and anything else
// is written as given, so a case can lie about the file or the chunk separately. The parameters
// are 64 bits wide so that 0xFFFFFFF0 fits and stays distinct from -1.
std::string glb(const std::string& json, std::int64_t length = -1, std::int64_t jsonLength = -1) {
    std::string padded = json;
    // Chunks are filled up to a multiple of four, with spaces for JSON: 41 bytes get 3 more. The
    // outer remainder turns a 4 into 0 when the length already fits.
    padded.append((4 - padded.size() % 4) % 4, ' ');
    // 12 bytes of file header and 8 of chunk header come before the JSON.
    const std::uint32_t total = length >= 0 ? std::uint32_t(length) : std::uint32_t(20 + padded.size());
    const std::uint32_t chunk = jsonLength >= 0 ? std::uint32_t(jsonLength) : std::uint32_t(padded.size());
    return "glTF" + u32(2) + u32(total) + u32(chunk) + "JSON" + padded;
}

class Document : public testing::TestWithParam<DocumentCase> {};

TEST_P(Document, IsRefusedWithItsReason) {
    const DocumentCase& c = GetParam();
    // True when the bytes begin with GLB's magic word; this picks the suffix and with it the
    // reader. The case whose header is cut off starts with it too, so it is also read as GLB.
    const bool binary = c.bytes.rfind("glTF", 0) == 0;
    const all::ImportResult result = all::importModelBytes(
        std::span(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
        binary ? "x.glb" : "x.gltf", {});
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
}

// In TwoNodeCycle each node has just one parent, so counting parents alone would miss it; in
// CycleBelowARoot node 1 is a child of both 0 and 3. GlbLongerThanTheFile declares 4000 bytes
// where 60 are present. For GlbJsonChunkPastTheEnd, 20 + 0xFFFFFFF0 would wrap to 4 in 32 bits and
// seem to fit. GlbFirstChunkNotJson has correct lengths, 20 + 4 = 24, so the chunk's type is all
// that is wrong.
INSTANTIATE_TEST_SUITE_P(
    NodeGraphsAndContainers, Document,
    testing::Values(
        DocumentCase{"TwoNodeCycle", nodes(R"([{"children":[1]},{"children":[0]}])"), "nodes in a cycle"},
        DocumentCase{"OwnChild", nodes(R"([{"children":[0]}])", R"("scenes":[{"nodes":[0]}],)"),
                     "nodes in a cycle"},
        DocumentCase{"RootListedTwice", nodes(R"([{}])", R"("scenes":[{"nodes":[0,0]}],)"), "reached twice"},
        DocumentCase{"CycleBelowARoot",
                     nodes(R"([{"children":[1]},{"children":[2]},{"children":[3]},{"children":[1]}])",
                           R"("scenes":[{"nodes":[0]}],)"),
                     "more than one parent"},
        DocumentCase{"ChildPastTheEnd", nodes(R"([{"children":[1]},{"children":[2]}])"),
                     "names child 2 of 2"},
        DocumentCase{"NegativeChild", nodes(R"([{"children":[-1]}])"), "names child -1 of 1"},
        DocumentCase{"SharedChild", nodes(R"([{"children":[2]},{"children":[2]},{}])"),
                     "more than one parent"},
        DocumentCase{"SceneRootPastTheEnd", nodes(R"([{}])", R"("scenes":[{"nodes":[0,4]}],)"),
                     "the scene names node 4 of 1"},
        DocumentCase{"GlbHeaderCutOff", "glTF" + u32(2), "shorter than its header"},
        DocumentCase{"GlbLongerThanTheFile", glb(nodes("[{}]"), 4000), "declares 4000 bytes but holds"},
        DocumentCase{"GlbJsonChunkPastTheEnd", glb(nodes("[{}]"), -1, 0xFFFFFFF0), "JSON chunk does not fit"},
        DocumentCase{"GlbFirstChunkNotJson",
                     "glTF" + u32(2) + u32(24) + u32(4) + std::string("BIN\0", 4) + "abcd",
                     "JSON chunk does not fit"},
        DocumentCase{"GlbVersion1", "glTF" + u32(3) + u32(24) + u32(4) + "JSON" + "{}  ", "version 3"},
        DocumentCase{"DeepExtras",
                     R"({"asset":{"version":"2.0","extras":)" + std::string(1000, '[') +
                         std::string(1000, ']') + "}}",
                     "nested deeper than 128 levels"}),
    [](const auto& info) { return std::string(info.param.name); });
