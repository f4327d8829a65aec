/*
 * Turns an ImportedScene into a flat run of bytes and back. encodeImportedScene writes a magic
 * number and a version, then nodes, meshes, materials and images, each list as a count followed by
 * its elements; decodeImportedScene reads them in the same order and checks as it goes. A bad
 * value is recorded in the ByteReader, the loops stop on it, and the scene is given back only if
 * no fault was recorded. The fields carry no tags, so a change to the writing side needs the same
 * change on the reading side.
 */
#include "model_import/scene_encoding.h"

#include "model_import/byte_stream.h"
#include "model_import/model_importer.h"

namespace all {

namespace {

constexpr std::uint32_t kMagic = 0x4e435344; // "DSCN"
// Has to change with the layout, since the decoder accepts only its own number.
constexpr std::uint32_t kVersion = 2;
// Names come from the model file; assimp's strings end at 1 kB.
constexpr std::uint64_t kMaxName = 64 * 1024;

// The smallest encodings, which bound each count by the bytes left.
constexpr std::uint64_t kNodeBytes = 8 + 4 + 64 + 4;
constexpr std::uint64_t kMeshBytes = 8 + 8;
// Seven arrays, each at least an 8-byte count, and the material index: 60 bytes for an empty
// primitive.
constexpr std::uint64_t kPrimitiveBytes = 7 * 8 + 4;
constexpr std::uint64_t kTextureBytes = 4 + 4 + 8 + 4 + 8 + 4;
// Follows putMaterial: the name's length, the base colour, five textures of 32 bytes, four floats,
// the emissive factor and strength, the alpha mode, the cutoff and two flags, 223 bytes in all. A
// figure larger than the true minimum would refuse valid scenes.
constexpr std::uint64_t kMaterialBytes = 8 + 16 + 5 * kTextureBytes + 4 * 4 + 12 + 4 + 1 + 4 + 1 + 1;
constexpr std::uint64_t kImageBytes = 8 + 4 + 4 + 8;

void putTexture(ByteWriter& out, const ImportedTexture& texture) {
    out.put(std::int32_t(texture.image));
    out.put(std::int32_t(texture.texCoord));
    out.put(texture.offset);
    out.put(texture.rotation);
    out.put(texture.scale);
    out.put(std::uint8_t(texture.sampler.wrapS));
    out.put(std::uint8_t(texture.sampler.wrapT));
    out.put(std::uint8_t(texture.sampler.magFilter));
    out.put(std::uint8_t(texture.sampler.minFilter));
}

// A value past the last enumerator is recorded as a fault and still cast; decodeImportedScene then
// drops the whole scene at its end, so the odd value does not reach a caller.
ImportedWrap getWrap(ByteReader& in) {
    const auto value = in.get<std::uint8_t>();
    if (value > std::uint8_t(ImportedWrap::MirroredRepeat))
        in.fail("a wrap mode of " + std::to_string(value));
    return ImportedWrap(value);
}

// The highest filter allowed depends on the slot: magnification ends at Linear, while minification
// goes on to the mipmap filters. The test relies on the enumerators being in that order.
ImportedFilter getFilter(ByteReader& in, ImportedFilter last) {
    const auto value = in.get<std::uint8_t>();
    if (value > std::uint8_t(last))
        in.fail("a filter of " + std::to_string(value));
    return ImportedFilter(value);
}

ImportedTexture getTexture(ByteReader& in) {
    ImportedTexture texture;
    texture.image = in.get<std::int32_t>();
    texture.texCoord = in.get<std::int32_t>();
    texture.offset = in.get<glm::vec2>();
    texture.rotation = in.get<float>();
    texture.scale = in.get<glm::vec2>();
    texture.sampler.wrapS = getWrap(in);
    texture.sampler.wrapT = getWrap(in);
    texture.sampler.magFilter = getFilter(in, ImportedFilter::Linear);
    texture.sampler.minFilter = getFilter(in, ImportedFilter::LinearMipmapLinear);
    return texture;
}

// putMaterial writes only 0 or 1, so another byte shows data that is damaged or out of step.
bool getFlag(ByteReader& in) {
    const auto value = in.get<std::uint8_t>();
    if (value > 1)
        in.fail("a flag of " + std::to_string(value));
    return value == 1;
}

void putMaterial(ByteWriter& out, const ImportedMaterial& m) {
    out.putString(m.name);
    out.put(m.baseColorFactor);
    putTexture(out, m.baseColorTexture);
    out.put(m.metallicFactor);
    out.put(m.roughnessFactor);
    putTexture(out, m.metallicRoughnessTexture);
    putTexture(out, m.normalTexture);
    out.put(m.normalScale);
    putTexture(out, m.occlusionTexture);
    out.put(m.occlusionStrength);
    putTexture(out, m.emissiveTexture);
    out.put(m.emissiveFactor);
    out.put(m.emissiveStrength);
    out.put(std::uint8_t(m.alphaMode));
    out.put(m.alphaCutoff);
    out.put(std::uint8_t(m.doubleSided));
    out.put(std::uint8_t(m.unlit));
}

// Reads the fields in the order putMaterial writes them; two swapped floats would decode without a
// fault.
ImportedMaterial getMaterial(ByteReader& in) {
    ImportedMaterial m;
    m.name = in.getString(kMaxName);
    m.baseColorFactor = in.get<glm::vec4>();
    m.baseColorTexture = getTexture(in);
    m.metallicFactor = in.get<float>();
    m.roughnessFactor = in.get<float>();
    m.metallicRoughnessTexture = getTexture(in);
    m.normalTexture = getTexture(in);
    m.normalScale = in.get<float>();
    m.occlusionTexture = getTexture(in);
    m.occlusionStrength = in.get<float>();
    m.emissiveTexture = getTexture(in);
    m.emissiveFactor = in.get<glm::vec3>();
    m.emissiveStrength = in.get<float>();
    const auto alphaMode = in.get<std::uint8_t>();
    if (alphaMode > std::uint8_t(ImportedAlphaMode::Blend))
        in.fail("an alpha mode of " + std::to_string(alphaMode));
    else
        m.alphaMode = ImportedAlphaMode(alphaMode);
    m.alphaCutoff = in.get<float>();
    m.doubleSided = getFlag(in);
    m.unlit = getFlag(in);
    return m;
}

} // namespace

// Appends to what the vector already holds: it is moved into the writer and back, which spares a
// copy of the bytes.
void encodeImportedScene(const ImportedScene& scene, std::vector<unsigned char>& out) {
    ByteWriter w;
    w.bytes() = std::move(out);
    w.put(kMagic);
    w.put(kVersion);
    w.put(std::uint64_t(scene.nodes.size()));
    for (const ImportedNode& node : scene.nodes) {
        w.putString(node.name);
        w.put(std::int32_t(node.parent));
        w.put(node.local);
        w.put(std::int32_t(node.mesh));
    }
    w.put(std::uint64_t(scene.meshes.size()));
    for (const ImportedMesh& mesh : scene.meshes) {
        w.putString(mesh.name);
        w.put(std::uint64_t(mesh.primitives.size()));
        for (const ImportedPrimitive& p : mesh.primitives) {
            w.putArray(p.positions);
            w.putArray(p.normals);
            w.putArray(p.tangents);
            w.putArray(p.texCoords[0]);
            w.putArray(p.texCoords[1]);
            w.putArray(p.colors);
            w.putArray(p.indices);
            w.put(std::int32_t(p.material));
        }
    }
    w.put(std::uint64_t(scene.materials.size()));
    for (const ImportedMaterial& material : scene.materials)
        putMaterial(w, material);
    w.put(std::uint64_t(scene.images.size()));
    for (const ImportedImage& image : scene.images) {
        w.putString(image.name);
        w.put(std::int32_t(image.width));
        w.put(std::int32_t(image.height));
        w.putArray(image.rgba);
    }
    out = std::move(w.bytes());
}

std::optional<ImportedScene> decodeImportedScene(std::span<const unsigned char> bytes,
                                                 const ImportLimits& limits, std::string& error) {
    ByteReader in(bytes);
    ImportedScene scene;
    if (in.get<std::uint32_t>() != kMagic || in.get<std::uint32_t>() != kVersion)
        in.fail("no scene of this program's");
    // The count is checked against the bytes left before anything is reserved: with 800 bytes
    // left, at most 10 nodes of 80 bytes can follow, so a made-up count cannot ask for huge
    // memory.
    const std::size_t nodes = in.count(kNodeBytes, limits.maxNodes);
    scene.nodes.reserve(nodes);
    for (std::size_t i = 0; i < nodes && in.ok(); ++i) {
        ImportedNode& node = scene.nodes.emplace_back();
        node.name = in.getString(kMaxName);
        node.parent = in.get<std::int32_t>();
        node.local = in.get<glm::mat4>();
        node.mesh = in.get<std::int32_t>();
    }
    const std::size_t meshes = in.count(kMeshBytes);
    scene.meshes.reserve(meshes);
    for (std::size_t i = 0; i < meshes && in.ok(); ++i) {
        ImportedMesh& mesh = scene.meshes.emplace_back();
        mesh.name = in.getString(kMaxName);
        const std::size_t primitives = in.count(kPrimitiveBytes);
        mesh.primitives.reserve(primitives);
        for (std::size_t j = 0; j < primitives && in.ok(); ++j) {
            ImportedPrimitive& p = mesh.primitives.emplace_back();
            p.positions = in.getArray<glm::vec3>();
            p.normals = in.getArray<glm::vec3>();
            p.tangents = in.getArray<glm::vec4>();
            p.texCoords[0] = in.getArray<glm::vec2>();
            p.texCoords[1] = in.getArray<glm::vec2>();
            p.colors = in.getArray<glm::vec4>();
            p.indices = in.getArray<std::uint32_t>();
            p.material = in.get<std::int32_t>();
        }
    }
    const std::size_t materials = in.count(kMaterialBytes);
    scene.materials.reserve(materials);
    for (std::size_t i = 0; i < materials && in.ok(); ++i)
        scene.materials.push_back(getMaterial(in));
    const std::size_t images = in.count(kImageBytes);
    scene.images.reserve(images);
    std::uint64_t decoded = 0;
    for (std::size_t i = 0; i < images && in.ok(); ++i) {
        ImportedImage& image = scene.images.emplace_back();
        image.name = in.getString(kMaxName);
        image.width = in.get<std::int32_t>();
        image.height = in.get<std::int32_t>();
        if (in.ok() && (image.width <= 0 || image.height <= 0 || image.width > limits.maxImageSide ||
                        image.height > limits.maxImageSide)) {
            in.fail("an image of " + std::to_string(image.width) + "x" + std::to_string(image.height));
            break;
        }
        // Widened before multiplying: 40000 x 40000 pixels of 4 bytes are 6.4 billion bytes, past
        // what 32 bits hold.
        const std::uint64_t size = std::uint64_t(image.width) * std::uint64_t(image.height) * 4;
        decoded += size;
        // The limit is on the sum over the images and is tested before the pixels are read, so an
        // image past it is not copied. With a limit of 100 bytes, one 4x4 image (64) passes and a
        // second (128 together) fails.
        if (decoded > limits.maxDecodedImageBytes) {
            in.fail("images past the decoded limit");
            break;
        }
        image.rgba = in.getArray<std::uint8_t>();
        // A 2x3 image has to bring exactly 24 bytes, so that its pixels can be indexed by width
        // and height.
        if (in.ok() && image.rgba.size() != size)
            in.fail("an image whose pixels do not match its size");
    }
    // Leftover bytes show that the two sides disagree on the layout, so even a scene that read
    // well is refused.
    if (in.ok() && !in.atEnd())
        in.fail(std::to_string(in.left()) + " bytes after the scene");
    if (!in.ok()) {
        error = in.fault();
        return std::nullopt;
    }
    return scene;
}

} // namespace all
