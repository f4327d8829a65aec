/*
 * Builds small sample models in glTF, GLB, OBJ, PLY, STL and FBX form, with the pictures that some
 * of them use, and hands each to the Output under a fixed relative name. The entry point at the
 * end runs one writer per group of formats, and a writer asks wants() before it delivers a file.
 * Most glTF text comes from gltfDocument, which joins the quad's buffer layout, the meshes and
 * nodes, and the material list. These pieces refer to one another by position: texture order,
 * material order, buffer view order and byte offsets must stay in step. The FBX sample is
 * converted from a reduced glTF document made of the same pieces.
 */
#include "import_fixtures.h"

#include "fbx_export.h"
#include "image.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace assetgen {

namespace {

using Bytes = std::vector<unsigned char>;

// Adds the raw memory of the source, so floats and integers land in the machine's own byte order.
// The source must not lie inside the same vector, because the insertion may reallocate it.
void append(Bytes& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Adds nothing when the size is already a multiple of four, so it can be called after every block:
// 92 stays 92, 93 becomes 96.
void pad4(Bytes& out, unsigned char fill = 0) {
    while (out.size() % 4 != 0)
        out.push_back(fill);
}

// Turns three bytes at a time into four digits. A short last group is filled with zero bits, and
// its unused digits become '=': the single byte 0x4D gives the group 0x4D0000, digits 19 and 16,
// and so "TQ==". Empty input gives empty text.
std::string base64(const Bytes& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // One or two bytes may be left at the end; a group with n bytes present needs n + 1
        // digits, which is why the digit loop tests k <= present.
        const std::size_t present = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < present ? bytes[i + k] : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= present ? digits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// The textures, small and exact: each shows its feature in a way a pixel
// check can tell apart.
Image checker() {
    // Two by two cells of four pixels: the sum of the cell numbers is even at the top left and
    // bottom right, which are yellow, and odd in the other two, which are blue.
    Image image(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.at(x, y) = (x / 4 + y / 4) % 2 ? Color{0.1f, 0.2f, 0.9f, 1} : Color{0.95f, 0.9f, 0.1f, 1};
    return image;
}
// Normals tilted far towards +x in the left half, straight in the right:
// lit from the front, the halves differ.
Image normalMap() {
    // A normal map stores each component as (n + 1) / 2, so the left colour 0.9, 0.5, 0.7 decodes
    // to the direction 0.8, 0, 0.4 and the right one to 0, 0, 1.
    Image image(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.at(x, y) = x < 4 ? Color{0.9f, 0.5f, 0.7f, 1} : Color{0.5f, 0.5f, 1.0f, 1};
    return image;
}
Image solid(Color color) {
    return Image(4, 4, color);
}
// Opaque in the top half, transparent in the bottom half.
Image mask() {
    // The alpha values 1 and 0 lie on either side of the AlphaMask material's cutoff of 0.4, so
    // the upper half is kept and the lower half dropped.
    Image image(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.at(x, y) = Color{1, 1, 1, y < 4 ? 1.0f : 0.0f};
    return image;
}

// The name serves both as the file name under gltf/ and as the uri written in the document, so the
// two cannot drift apart.
struct Texture {
    const char* name;
    Image image;
};

// The order is the numbering: the "index" values in kMaterials count into this list, and
// gltfDocument writes one texture per entry. Insert at the end, or renumber the materials. In
// metal_rough.png glTF reads roughness from green (0.3) and metalness from blue (1.0). In
// spec_gloss.png the alpha of 0.75 is glossiness, which the material's factor of 0.8 brings to
// about 0.6.
std::vector<Texture> textures() {
    return {{"checker.png", checker()},
            {"normal.png", normalMap()},
            {"emissive.png", solid({0.2f, 1.0f, 0.2f, 1})},
            {"mask.png", mask()},
            {"metal_rough.png", solid({1, 0.3f, 1.0f, 1})},
            {"occlusion.png", solid({0.5f, 0.5f, 0.5f, 1})},
            {"spec_gloss.png", solid({0.9f, 0.9f, 0.9f, 0.75f})}};
}

// One material per feature, each drawn on a quad of its own (see kQuads).
constexpr const char* kMaterials = R"([
 {"name":"BaseColor","pbrMetallicRoughness":{"baseColorFactor":[0.8,0.1,0.1,1],"metallicFactor":0,"roughnessFactor":0.6}},
 {"name":"Textured","pbrMetallicRoughness":{"baseColorTexture":{"index":0},"metallicFactor":0}},
 {"name":"NormalMapped","pbrMetallicRoughness":{"metallicFactor":0},"normalTexture":{"index":1,"scale":0.8}},
 {"name":"Emissive","pbrMetallicRoughness":{"baseColorFactor":[0,0,0,1]},"emissiveFactor":[0.5,1,0.5],"emissiveTexture":{"index":2},
  "extensions":{"KHR_materials_emissive_strength":{"emissiveStrength":2}}},
 {"name":"AlphaMask","alphaMode":"MASK","alphaCutoff":0.4,"pbrMetallicRoughness":{"baseColorTexture":{"index":3},"metallicFactor":0}},
 {"name":"AlphaBlend","alphaMode":"BLEND","pbrMetallicRoughness":{"baseColorFactor":[0.1,0.1,0.9,0.5],"metallicFactor":0}},
 {"name":"DoubleSided","doubleSided":true,"pbrMetallicRoughness":{"baseColorFactor":[0.9,0.5,0.1,1],"metallicFactor":0}},
 {"name":"Transformed","pbrMetallicRoughness":{"baseColorTexture":{"index":0,"texCoord":0,
  "extensions":{"KHR_texture_transform":{"offset":[0.5,0.25],"rotation":0.5,"scale":[2,3],"texCoord":1}}}}},
 {"name":"Unlit","pbrMetallicRoughness":{"baseColorFactor":[0.2,0.7,0.7,1]},"extensions":{"KHR_materials_unlit":{}}},
 {"name":"SpecGloss","extensions":{"KHR_materials_pbrSpecularGlossiness":{"diffuseFactor":[0.6,0.6,0.6,1],
  "specularFactor":[1,1,1],"glossinessFactor":0.8,"specularGlossinessTexture":{"index":6}}}},
 {"name":"MetalRough","pbrMetallicRoughness":{"metallicFactor":1,"roughnessFactor":1,"metallicRoughnessTexture":{"index":4}},
  "occlusionTexture":{"index":5,"strength":0.7}}
])";
// Must equal the number of entries in kMaterials and in the features list of writeGltfFixtures.
// Positions matter too: meshesAndNodes treats 5 as the blended and 6 as the double-sided material.
constexpr int kMaterialCount = 11;

// A unit quad facing -z, towards the viewer's start view: positions, normals,
// tangents, two UV sets, colours.
Bytes quadBuffer() {
    // Attributes are stored one whole array after another, not interleaved. The offset and size
    // noted beside each append are repeated by hand in quadViewsAndAccessors, so a change to any
    // array must be made in both places.
    Bytes out;
    const float positions[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    const float normals[] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    const float tangents[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    // V is 1 at the bottom corners and 0 at the top ones, since glTF counts V downwards from the
    // top row of the picture; the pictures therefore appear upright.
    const float uv0[] = {0, 1, 1, 1, 1, 0, 0, 0};
    // The second set spans only 0 to 0.5, so a reader that takes the wrong set shows a different
    // part of the picture. The Transformed material selects it through the texCoord inside its
    // texture transform.
    const float uv1[] = {0, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0};
    const float colors[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The winding agrees with the normals: from corner 0 the edges to corners 2 and 1 are (1, 1)
    // and (1, 0), whose cross product has z = -1.
    const std::uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    append(out, positions, sizeof positions); // 0, 48
    append(out, normals, sizeof normals);     // 48, 48
    append(out, tangents, sizeof tangents);   // 96, 64
    append(out, uv0, sizeof uv0);             // 160, 32
    append(out, uv1, sizeof uv1);             // 192, 32
    append(out, colors, sizeof colors);       // 224, 64
    append(out, indices, sizeof indices);     // 288, 12
    // The arrays add up to 288 + 12 = 300 bytes, already a multiple of four, so the size matches
    // kQuadBytes.
    pad4(out);
    return out;
}
// Written as the buffer's byteLength where the document is made without measuring the buffer; it
// has to follow any change in quadBuffer.
constexpr std::size_t kQuadBytes = 300;

// Appends seven buffer views to the caller's open list and leaves it unclosed, so that picture
// views can follow. The accessors come back as a complete array, in which accessor n reads view n.
// Only the positions carry min and max, which glTF requires for them.
std::string quadViewsAndAccessors(std::string& views) {
    views += R"({"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":48},)"
             R"({"buffer":0,"byteOffset":96,"byteLength":64},{"buffer":0,"byteOffset":160,"byteLength":32},)"
             R"({"buffer":0,"byteOffset":192,"byteLength":32},{"buffer":0,"byteOffset":224,"byteLength":64},)"
             R"({"buffer":0,"byteOffset":288,"byteLength":12})";
    return R"([{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-0.5,-0.5,0],"max":[0.5,0.5,0]},)"
           R"({"bufferView":1,"componentType":5126,"count":4,"type":"VEC3"},)"
           R"({"bufferView":2,"componentType":5126,"count":4,"type":"VEC4"},)"
           R"({"bufferView":3,"componentType":5126,"count":4,"type":"VEC2"},)"
           R"({"bufferView":4,"componentType":5126,"count":4,"type":"VEC2"},)"
           R"({"bufferView":5,"componentType":5126,"count":4,"type":"VEC4"},)"
           R"({"bufferView":6,"componentType":5123,"count":6,"type":"SCALAR"}])";
}

// The quads in a row along x, 1.25 apart; the double-sided one faces away.
// With `only` set, just that quad, at the origin (turned round when
// `turned`), for a picture of one feature.
std::string meshesAndNodes(int only = -1, bool turned = false) {
    // Each list begins with its opening bracket. A size above 1 therefore means an entry is
    // already there and a comma is due, a test that also holds when quads are skipped.
    std::string meshes = "[", nodes = "[", children = "[";
    for (int i = 0; i < kMaterialCount; ++i) {
        const std::string n = std::to_string(i);
        // Every mesh is written even when a single quad is wanted, so that mesh number and
        // material number stay equal; only the nodes are left out.
        meshes +=
            std::string(i ? "," : "") +
            R"({"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TANGENT":2,"TEXCOORD_0":3,"TEXCOORD_1":4,"COLOR_0":5},"indices":6,"material":)" +
            n + "}]}";
        if (only >= 0 && i != only)
            continue;
        // Centres the row on the origin: with 11 quads, number 0 stands at -5 * 1.25 = -6.25,
        // number 5 at 0 and number 10 at 6.25.
        const float x = only >= 0 ? 0.0f : (float(i) - float(kMaterialCount - 1) / 2.0f) * 1.25f;
        char translation[64];
        std::snprintf(translation, sizeof translation, "[%.3f,0,0]", x);
        // The quaternion 0, 1, 0, 0 is a half turn about y. In the row it applies to quad 6 by
        // itself; a lone quad is turned only if the caller asks.
        const std::string rotation = (only < 0 && i == 6) || turned ? R"(,"rotation":[0,1,0,0])" : "";
        nodes += std::string(nodes.size() > 1 ? "," : "") + R"({"name":"Quad)" + n + R"(","mesh":)" + n +
                 R"(,"translation":)" + translation + rotation + "}";
        // Node 0 is the root, so quad i of the row is node i + 1, while a lone quad is node 1.
        children += std::string(children.size() > 1 ? "," : "") + std::to_string(only >= 0 ? 1 : i + 1);
    }
    // A blended quad alone would show only the sky through it: an opaque red
    // one stands behind it, drawn first.
    if (only == 5) {
        // The backdrop goes in front of the quad in the list and becomes node 1, which moves the
        // quad to node 2; substr(1) drops the old bracket. It reuses mesh 0, the plain red one, at
        // z = 0.5, behind a quad that faces -z.
        nodes =
            R"([{"name":"Backdrop","mesh":0,"translation":[0,0,0.5],"scale":[1.2,1.2,1]},)" + nodes.substr(1);
        children = "[1,2";
    }
    // Node 0 is the root, its children the quads.
    return R"("meshes":)" + meshes + R"(],"nodes":[{"name":"Fixture","children":)" + children + "]}," +
           nodes.substr(1) + "]";
}

// Joins a whole document around the caller's buffers and images, both complete JSON arrays.
// extraViews is either empty or a run of views that each start with a comma, because it is placed
// straight after the quad's seven views. The last two arguments go on to meshesAndNodes.
std::string gltfDocument(const std::string& buffers, const std::string& extraViews, const std::string& images,
                         int only = -1, bool turned = false) {
    std::string views = "[";
    const std::string accessors = quadViewsAndAccessors(views);
    views += extraViews + "]";
    std::string texturesJson = "[";
    // Texture i uses image i, so the images array must hold the seven pictures in the order of
    // textures().
    for (int i = 0; i < 7; ++i)
        texturesJson += std::string(i ? "," : "") + R"({"source":)" + std::to_string(i) + "}";
    texturesJson += "]";
    return R"({"asset":{"version":"2.0","generator":"duoscope_asset_generator"},)"
           R"("extensionsUsed":["KHR_texture_transform","KHR_materials_emissive_strength","KHR_materials_unlit","KHR_materials_pbrSpecularGlossiness"],)"
           R"("scene":0,"scenes":[{"nodes":[0]}],)" +
           meshesAndNodes(only, turned) + R"(,"materials":)" + kMaterials + R"(,"textures":)" + texturesJson +
           R"(,"images":)" + images + R"(,"buffers":)" + buffers + R"(,"bufferViews":)" + views +
           R"(,"accessors":)" + accessors + "}";
}

std::uint32_t le(std::uint32_t v) {
    return v; // the generator runs on little-endian machines only, as the programs do
}

// Takes both parts by value because it pads them. Each chunk has an 8-byte header with its padded
// length, and the total also counts the 12-byte file header: JSON of 100 bytes and 300 of binary
// make 12 + 8 + 100 + 8 + 300 = 428.
Bytes glbFile(std::string json, Bytes binary) {
    // GLB chunks must end on a multiple of four. The JSON is filled with spaces, which a parser
    // skips, where zero bytes would be invalid text. This has to happen before the lengths are
    // written.
    while (json.size() % 4)
        json += ' ';
    pad4(binary);
    Bytes out;
    const std::uint32_t header[] = {le(0x46546C67), le(2),
                                    le(std::uint32_t(12 + 8 + json.size() + 8 + binary.size()))};
    append(out, header, sizeof header);
    const std::uint32_t jsonHeader[] = {le(std::uint32_t(json.size())), le(0x4E4F534A)};
    append(out, jsonHeader, sizeof jsonHeader);
    append(out, json.data(), json.size());
    const std::uint32_t binHeader[] = {le(std::uint32_t(binary.size())), le(0x004E4942)};
    append(out, binHeader, sizeof binHeader);
    append(out, binary.data(), binary.size());
    return out;
}

// A failed file clears ok but does not stop the rest, and a file that is not wanted counts as no
// failure.
bool writeGltfFixtures(const Output& out) {
    bool ok = true;
    const std::vector<Texture> images = textures();
    // Text glTF: the buffer and every texture in files beside it.
    std::string imagesJson = "[";
    // The JSON entry is added for every picture, wanted or not, so image numbers do not depend on
    // which files are selected.
    for (std::size_t i = 0; i < images.size(); ++i) {
        imagesJson += std::string(i ? "," : "") + R"({"uri":")" + images[i].name + R"("})";
        if (out.wants(std::string("gltf/") + images[i].name))
            ok &= out.file(std::string("gltf/") + images[i].name, encodePng(images[i].image));
    }
    imagesJson += "]";
    const Bytes quad = quadBuffer();
    if (out.wants("gltf/materials.gltf"))
        ok &= out.file("gltf/materials.gltf", gltfDocument(R"([{"uri":"materials.bin","byteLength":)" +
                                                               std::to_string(kQuadBytes) + "}]",
                                                           "", imagesJson));
    if (out.wants("gltf/materials.bin"))
        ok &= out.file("gltf/materials.bin", quad);
    // One file per feature, its quad alone in the picture; "BackFacing" is
    // the plain one turned away, which a single-sided surface hides.
    const char* features[] = {"BaseColor", "Textured",   "NormalMapped", "Emissive",
                              "AlphaMask", "AlphaBlend", "DoubleSided",  "Transformed",
                              "Unlit",     "SpecGloss",  "MetalRough"};
    const std::string buffers =
        R"([{"uri":"materials.bin","byteLength":)" + std::to_string(kQuadBytes) + "}]";
    // The features list runs parallel to kMaterials: entry i names the file that shows material i.
    // Number 6 is turned so that its back is seen, since the row's own rule for that quad does not
    // apply to a lone one.
    for (int i = 0; i < kMaterialCount; ++i) {
        const std::string name = std::string("gltf/feature_") + features[i] + ".gltf";
        if (out.wants(name))
            ok &= out.file(name, gltfDocument(buffers, "", imagesJson, i, i == 6));
    }
    if (out.wants("gltf/feature_BackFacing.gltf"))
        ok &= out.file("gltf/feature_BackFacing.gltf", gltfDocument(buffers, "", imagesJson, 0, true));

    // GLB: the same, with every picture in the binary chunk behind the quad.
    Bytes binary = quad;
    std::string views, glbImages = "[";
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Bytes png = encodePng(images[i].image);
        // The view is written before the picture is appended, while binary.size() is still its
        // start: the first one begins at 300. Its length is that of the PNG alone, without the
        // padding added afterwards.
        views += R"(,{"buffer":0,"byteOffset":)" + std::to_string(binary.size()) + R"(,"byteLength":)" +
                 std::to_string(png.size()) + "}";
        // Views 0 to 6 belong to the quad, so picture i is found in view 7 + i.
        glbImages += std::string(i ? "," : "") + R"({"bufferView":)" + std::to_string(7 + i) +
                     R"(,"mimeType":"image/png"})";
        append(binary, png.data(), png.size());
        pad4(binary);
    }
    glbImages += "]";
    // A buffer without a uri stands for the binary chunk of the same file. Its length is already a
    // multiple of four, so glbFile adds no padding and the two sizes agree.
    if (out.wants("glb/materials.glb"))
        ok &= out.file("glb/materials.glb",
                       glbFile(gltfDocument(R"([{"byteLength":)" + std::to_string(binary.size()) + "}]",
                                            views, glbImages),
                               binary));
    return ok;
}

// Textures read with the sampler their file names, each file one buffer with
// its pictures inside (a data: URI). The wrap file holds three quads over one
// picture whose coordinates run from -1 to 2 across: clamped, mirrored and
// repeated. The picture is red in its left half and green in its right, so
// each mode shows its own order of colours in the outer thirds, and the middle
// third, the same in all three, tells which way round the quad is seen. The
// filter file holds two quads over a picture of two pixels, red and blue,
// magnified with nearest and with linear filtering.
struct SamplerQuad {
    const char* name;
    // A complete JSON sampler object, copied into the document as it stands.
    const char* sampler;
};

// Packs positions, texture coordinates, indices and the PNG into one buffer that all quads share.
// Texture n joins the single image with sampler n, so the sampler alone accounts for a difference
// between quads. There are no normals, as the materials are unlit.
std::string samplerDocument(const Image& picture, bool wrapping, const std::vector<SamplerQuad>& quads) {
    Bytes buffer;
    const float positions[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    // From -1 to 2 the picture spans the quad three times. With R and G for its halves, clamping
    // shows RR RG GG, mirroring GR RG GR and repeating RG RG RG.
    const float low = wrapping ? -1.0f : 0.0f, high = wrapping ? 2.0f : 1.0f;
    const float uv[] = {low, 1, high, 1, high, 0, low, 0};
    const std::uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    append(buffer, positions, sizeof positions); // 0, 48
    append(buffer, uv, sizeof uv);               // 48, 32
    append(buffer, indices, sizeof indices);     // 80, 12
    pad4(buffer);
    const Bytes png = encodePng(picture);
    // Taken after the padding and before the PNG is added: 48 + 32 + 12 = 92, which becomes the
    // offset of view 3.
    const std::size_t pngAt = buffer.size();
    append(buffer, png.data(), png.size());
    pad4(buffer);

    std::string meshes, nodes, children, materials, samplers, textures;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const std::string n = std::to_string(i), comma = i ? "," : "";
        meshes += comma +
                  R"({"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":)" +
                  n + "}]}";
        char translation[64];
        // Centred as in meshesAndNodes: three quads stand at -1.25, 0 and 1.25, two at -0.625 and
        // 0.625.
        std::snprintf(translation, sizeof translation, "[%.3f,0,0]",
                      (float(i) - float(quads.size() - 1) / 2.0f) * 1.25f);
        // The comma is unconditional here because the root node stands before the first quad in
        // the finished list.
        nodes += R"(,{"name":")" + std::string(quads[i].name) + R"(","mesh":)" + n + R"(,"translation":)" +
                 translation + "}";
        children += comma + std::to_string(i + 1);
        // Unlit, so the picture's colours reach the screen without shading and can be compared
        // directly.
        materials += comma + R"({"name":")" + quads[i].name +
                     R"(","pbrMetallicRoughness":{"baseColorTexture":{"index":)" + n +
                     R"(},"metallicFactor":0},"extensions":{"KHR_materials_unlit":{}}})";
        samplers += comma + quads[i].sampler;
        textures += comma + R"({"source":0,"sampler":)" + n + "}";
    }
    return R"({"asset":{"version":"2.0","generator":"duoscope_asset_generator"},)"
           R"("extensionsUsed":["KHR_materials_unlit"],"scene":0,"scenes":[{"nodes":[0]}],)"
           R"("nodes":[{"name":"Fixture","children":[)" +
           children + "]}" + nodes + R"(],"meshes":[)" + meshes + R"(],"materials":[)" + materials +
           R"(],"samplers":[)" + samplers + R"(],"textures":[)" + textures +
           R"(],"images":[{"bufferView":3,"mimeType":"image/png"}],)"
           R"("buffers":[{"byteLength":)" +
           std::to_string(buffer.size()) + R"(,"uri":"data:application/octet-stream;base64,)" +
           base64(buffer) +
           R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},)"
           R"({"buffer":0,"byteOffset":48,"byteLength":32},{"buffer":0,"byteOffset":80,"byteLength":12},)"
           R"({"buffer":0,"byteOffset":)" +
           std::to_string(pngAt) + R"(,"byteLength":)" + std::to_string(png.size()) +
           R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-0.5,-0.5,0],"max":[0.5,0.5,0]},)"
           R"({"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},)"
           R"({"bufferView":2,"componentType":5123,"count":6,"type":"SCALAR"}]})";
}

bool writeSamplerFixtures(const Output& out) {
    bool ok = true;
    if (out.wants("gltf/samplers_wrap.gltf")) {
        // One row is enough, since the picture changes only across: pixels 0 and 1 are red, 2 and
        // 3 green.
        Image halves(4, 1);
        for (int x = 0; x < 4; ++x)
            halves.at(x, 0) = x < 2 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1};
        // T stays inside 0..1; each quad names its wrap for both axes.
        ok &= out.file("gltf/samplers_wrap.gltf",
                       samplerDocument(halves, true,
                                       {{"Clamped", R"({"wrapS":33071,"wrapT":33071})"},
                                        {"Mirrored", R"({"wrapS":33648,"wrapT":33648})"},
                                        {"Repeated", R"({"wrapS":10497,"wrapT":10497})"}}));
    }
    if (out.wants("gltf/samplers_filter.gltf")) {
        // Two pixels stretched over a whole quad: nearest filtering gives a hard edge at the
        // middle, linear filtering a gradual change through an even mix there.
        Image pair(2, 1);
        pair.at(0, 0) = Color{1, 0, 0, 1};
        pair.at(1, 0) = Color{0, 0, 1, 1};
        ok &= out.file("gltf/samplers_filter.gltf",
                       samplerDocument(pair, false,
                                       {{"Nearest", R"({"magFilter":9728,"minFilter":9728})"},
                                        {"Linear", R"({"magFilter":9729,"minFilter":9987})"}}));
    }
    return ok;
}

// OBJ counts from 1. The three faces use different index forms: position and normal, position with
// texture coordinate and normal, and position alone, so a reader has to cope with absent parts.
bool writeObjFixture(const Output& out) {
    bool ok = true;
    // A red quad, a textured quad, and a pentagon that must be fanned, all
    // facing -z.
    if (out.wants("obj/textured.obj"))
        ok &= out.file("obj/textured.obj",
                       std::string("# duoscope_asset_generator\nmtllib textured.mtl\n"
                                   "v -1.5 -0.5 0\nv -0.5 -0.5 0\nv -0.5 0.5 0\nv -1.5 0.5 0\n"
                                   "v 0 -0.5 0\nv 1 -0.5 0\nv 1 0.5 0\nv 0 0.5 0\n"
                                   "v 1.5 -0.5 0\nv 2.5 -0.5 0\nv 2.8 0.2 0\nv 2 0.7 0\n"
                                   "v 1.2 0.2 0\n"
                                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                                   "g red\nusemtl Red\nf 1//1 2//1 3//1 4//1\n"
                                   "g checker\nusemtl Checker\nf 5/1/1 6/2/1 7/3/1 8/4/1\n"
                                   "g pentagon\nusemtl Red\nf 9 10 11 12 13\n"));
    if (out.wants("obj/textured.mtl"))
        ok &= out.file("obj/textured.mtl", std::string("newmtl Red\nKd 0.8 0.1 0.1\nNs 50\n"
                                                       "newmtl Checker\nKd 1 1 1\nmap_Kd checker.png\n"
                                                       "Ke 0 0 0\n"));
    // A second copy of the picture beside the .mtl file, which names it without a folder.
    if (out.wants("obj/checker.png"))
        ok &= out.file("obj/checker.png", encodePng(checker()));
    return ok;
}

// PLY (text, with vertex colours) and STL (binary): a quad facing -z each.
bool writePlyAndStl(const Output& out) {
    bool ok = true;
    // PLY indices count from 0. The face lists its corners as 0, 3, 2, 1, which turns it towards
    // -z, and the colours are whole numbers from 0 to 255.
    if (out.wants("ply/quad.ply"))
        ok &= out.file("ply/quad.ply",
                       std::string("ply\nformat ascii 1.0\ncomment duoscope_asset_generator\n"
                                   "element vertex 4\nproperty float x\nproperty float y\n"
                                   "property float z\nproperty uchar red\nproperty uchar green\n"
                                   "property uchar blue\nelement face 1\n"
                                   "property list uchar int vertex_indices\nend_header\n"
                                   "-0.5 -0.5 0 255 0 0\n0.5 -0.5 0 255 0 0\n0.5 0.5 0 255 0 0\n"
                                   "-0.5 0.5 0 255 0 0\n4 0 3 2 1\n"));
    if (out.wants("stl/quad.stl")) {
        // Binary STL starts with 80 free bytes, then the triangle count. The title is copied
        // without its terminating zero, and the rest of the header stays zero.
        Bytes stl(80, 0);
        const char title[] = "duoscope_asset_generator quad";
        std::memcpy(stl.data(), title, sizeof title - 1);
        const std::uint32_t count = 2;
        append(stl, &count, 4);
        // Each row holds the normal and then three corners, 48 bytes in all. With the two
        // attribute bytes a triangle takes 50, and the file 80 + 4 + 2 * 50 = 184.
        const float triangles[2][12] = {{0, 0, -1, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0},
                                        {0, 0, -1, -0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0}};
        for (const auto& triangle : triangles) {
            append(stl, triangle, sizeof triangle);
            const std::uint16_t attributes = 0;
            append(stl, &attributes, 2);
        }
        ok &= out.file("stl/quad.stl", stl);
    }
    return ok;
}

bool writeFbxFixture(const Output& out) {
    // A file that is not wanted is reported as success, so it does not spoil the combined result.
    if (!out.wants("fbx/quads.fbx"))
        return true;
    // The quads and their colours (no textures: FBX names them by path).
    const std::string json =
        gltfDocument(R"([{"uri":"data:application/octet-stream;base64,)" + base64(quadBuffer()) +
                         R"(","byteLength":)" + std::to_string(kQuadBytes) + "}]",
                     "", "[]");
    std::string error;
    // A reduced document with the same meshes and nodes but plain materials. There is still one
    // per quad, because the meshes refer to materials 0 to 10; green rises by 0.08 each time, from
    // 0 to 0.8, to keep them distinguishable.
    std::string plain = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)" +
                        meshesAndNodes() + R"(,"materials":[)";
    for (int i = 0; i < kMaterialCount; ++i)
        plain += std::string(i ? "," : "") + R"({"name":"M)" + std::to_string(i) +
                 R"(","pbrMetallicRoughness":{"baseColorFactor":[0.8,)" + std::to_string(0.08 * i) +
                 R"(,0.1,1],"metallicFactor":0}})";
    // Takes everything from the buffers to the closing brace out of the full document, leaving its
    // materials, textures and images behind. This relies on gltfDocument writing buffers,
    // bufferViews and accessors last, in one piece.
    plain += "]" + json.substr(json.find(R"(,"buffers":)"));
    const std::string fbx = gltfToFbxAscii(plain, error);
    // Empty text is taken as the sign of failure, and the reason is printed from error.
    if (fbx.empty()) {
        std::fprintf(stderr, "duoscope_asset_generator: FBX export failed: %s\n", error.c_str());
        return false;
    }
    return out.file("fbx/quads.fbx", fbx);
}

} // namespace

// Uses &= rather than &&, so each writer runs even after an earlier one has failed; the result is
// true only if all of them succeeded.
bool writeImportFixtures(const Output& out) {
    bool ok = writeGltfFixtures(out);
    ok &= writeObjFixture(out);
    ok &= writePlyAndStl(out);
    ok &= writeFbxFixture(out);
    ok &= writeSamplerFixtures(out);
    return ok;
}

} // namespace assetgen
