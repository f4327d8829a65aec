/*
 * Vets the raw bytes of a glTF file before a loader sees them. A GLB is split into spans of JSON
 * and binary data, the JSON is measured for nesting and only then parsed, and the parsed document
 * has its buffers, views and image references checked against each other. A separate probe
 * recognizes glTF 1.0. No state is kept between calls, and the spans handed back point into the
 * caller's bytes, which must outlive them.
 */
#include "model_import/gltf_document.h"

#include "model_import/import_context.h"

#include <algorithm>

namespace all {

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;    // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;   // "JSON"
constexpr std::uint32_t kBinaryChunk = 0x004E4942; // "BIN\0"
// glTF documents nest a few levels; extras may nest more, and tinygltf
// copies them recursively.
constexpr int kMaxJsonDepth = 128;

} // namespace

namespace {

// Assembles four little-endian bytes whatever the machine's own order: 02 00 00 00 gives 2.
// Nothing is range-checked here, so callers first make sure that offset + 4 lies inside the bytes.
std::uint32_t u32At(std::span<const unsigned char> bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[offset + std::size_t(i)];
    return value;
}

} // namespace

// The GLB container, read in 64-bit arithmetic: every chunk, header included,
// inside the file and inside the length its header declares.
GlbChunks glbChunks(std::span<const unsigned char> bytes) {
    // 12 bytes of file header plus 8 of the first chunk's header; with these present the fixed
    // offsets up to 16 can be read. The magic is not looked at, that is isGlb's part.
    if (bytes.size() < 20)
        throw ImportError("a GLB file of " + std::to_string(bytes.size()) +
                          " bytes, shorter than its header");
    GlbChunks chunks;
    chunks.version = u32At(bytes, 4);
    const std::uint64_t length = u32At(bytes, 8);
    if (length > bytes.size())
        throw ImportError("a GLB file that declares " + std::to_string(length) + " bytes but holds " +
                          std::to_string(bytes.size()));
    const std::uint64_t jsonLength = u32At(bytes, 12);
    if (u32At(bytes, 16) != kJsonChunk || jsonLength == 0 || 20 + jsonLength > length)
        throw ImportError("a GLB file whose JSON chunk does not fit in it");
    chunks.json = bytes.subspan(20, std::size_t(jsonLength));
    // Chunks start on multiples of 4, so the JSON's end is rounded up: a JSON of 5 bytes ends at
    // 25 and the next chunk is looked for at 28. A file that ends before another chunk header fits
    // just has an empty binary span.
    const std::uint64_t next = (20 + jsonLength + 3) / 4 * 4;
    if (next + 8 <= length) {
        const std::uint64_t binaryLength = u32At(bytes, std::size_t(next));
        if (u32At(bytes, std::size_t(next) + 4) == kBinaryChunk) {
            if (next + 8 + binaryLength > length)
                throw ImportError("a GLB file whose binary chunk runs past its end");
            chunks.binary = bytes.subspan(std::size_t(next) + 8, std::size_t(binaryLength));
        }
    }
    return chunks;
}

bool isGlb(std::span<const unsigned char> bytes) {
    return bytes.size() >= 4 && u32At(bytes, 0) == kGlbMagic;
}

namespace {

// The deepest nesting of arrays and objects, counted without parsing.
int jsonDepth(std::span<const unsigned char> text) {
    // Brackets inside strings do not count, and a backslash hides the character after it, so an
    // escaped quote does not end a string. [{"a":"]"}] gives 2. Unbalanced text is left for the
    // parser to refuse.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (unsigned char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::uint64_t unsignedMember(const nlohmann::json& object, const char* name, std::uint64_t fallback) {
    const auto it = object.find(name);
    if (it == object.end())
        return fallback;
    // The parser stores only integers without a minus sign as unsigned, so 12 passes while -1,
    // 12.0 and "12" throw.
    if (!it->is_number_unsigned())
        throw ImportError(std::string("a \"") + name + "\" that is no whole number of zero or more");
    return it->get<std::uint64_t>();
}

} // namespace

// What tinygltf reads itself, before it reads it: it takes images out of
// buffer views without checking that the view lies inside its buffer.
void checkDocument(const nlohmann::json& document, const GlbChunks* glb) {
    if (!document.is_object())
        throw ImportError("the file is no glTF document");
    const nlohmann::json empty = nlohmann::json::array();
    const auto arrayMember = [&](const char* name) -> const nlohmann::json& {
        const auto it = document.find(name);
        if (it == document.end())
            return empty;
        if (!it->is_array())
            throw ImportError(std::string("\"") + name + "\" is no array");
        return *it;
    };
    const nlohmann::json& buffers = arrayMember("buffers");
    std::vector<std::uint64_t> bufferLengths;
    for (const nlohmann::json& buffer : buffers) {
        if (!buffer.is_object())
            throw ImportError("a buffer that is no object");
        std::uint64_t length = unsignedMember(buffer, "byteLength", 0);
        // The list is still empty only for the first buffer, the one a GLB may keep in its binary
        // chunk when it has no uri. The chunk may be longer than the buffer, never shorter.
        if (bufferLengths.empty() && glb && !buffer.contains("uri") && length > glb->binary.size())
            throw ImportError("buffer 0 is longer than the GLB file's binary chunk");
        bufferLengths.push_back(length);
    }
    const nlohmann::json& views = arrayMember("bufferViews");
    for (std::size_t i = 0; i < views.size(); ++i) {
        const nlohmann::json& view = views[i];
        if (!view.is_object())
            throw ImportError("a buffer view that is no object");
        // A missing index falls back to the largest value, which fails the range test below like
        // any other bad index.
        const std::uint64_t buffer = unsignedMember(view, "buffer", UINT64_MAX);
        if (buffer >= bufferLengths.size())
            throw ImportError("buffer view " + std::to_string(i) + " names no buffer of the file");
        const std::uint64_t offset = unsignedMember(view, "byteOffset", 0);
        const std::uint64_t length = unsignedMember(view, "byteLength", 0);
        // Written as a subtraction so that no sum can wrap: with a buffer of 100 and offset 60, a
        // length of 50 is refused because 50 > 40. The offset test must come first, or the
        // difference would wrap.
        if (offset > bufferLengths[buffer] || length > bufferLengths[buffer] - offset)
            throw ImportError("buffer view " + std::to_string(i) + " runs past the end of its buffer");
    }
    for (const nlohmann::json& image : arrayMember("images"))
        if (image.is_object() && image.contains("bufferView") &&
            unsignedMember(image, "bufferView", UINT64_MAX) >= views.size())
            throw ImportError("an image names no buffer view of the file");
}

nlohmann::json parseDocument(std::span<const unsigned char> json) {
    if (jsonDepth(json) > kMaxJsonDepth)
        throw ImportError("a glTF document nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded())
        throw ImportError("the file does not read as JSON");
    return document;
}

void checkGlbVersion1(std::span<const unsigned char> bytes) {
    // assimp sizes its buffers from this header: it must not promise more
    // than the file holds.
    if (bytes.size() < 20)
        throw ImportError("a GLB file of " + std::to_string(bytes.size()) +
                          " bytes, shorter than its header");
    const std::uint64_t length = u32At(bytes, 8);
    const std::uint64_t content = u32At(bytes, 12);
    if (length > bytes.size() || 20 + content > length || u32At(bytes, 16) != 0)
        throw ImportError("a GLB file of version 1 whose header does not fit the file");
}

bool isGltfVersion1(std::span<const unsigned char> bytes) {
    try {
        if (isGlb(bytes)) {
            if (bytes.size() < 8 || u32At(bytes, 4) != 1)
                return false;
            checkGlbVersion1(bytes);
            return true;
        }
        const nlohmann::json document = parseDocument(bytes);
        const auto asset = document.is_object() ? document.find("asset") : document.end();
        if (!document.is_object() || asset == document.end() || !asset->is_object())
            return false;
        const auto version = asset->find("version");
        // glTF 1.0 wrote the version as a string or, in drafts, a number.
        return version != asset->end() &&
               ((version->is_string() && version->get<std::string>().rfind("1", 0) == 0) ||
                (version->is_number() && version->get<double>() < 2.0));
    } catch (const ImportError&) {
        // A binary file is known to be glTF by its magic, so its fault is passed on; text that
        // does not parse may be anything and just counts as no 1.0 document.
        if (isGlb(bytes))
            throw;
        return false;
    }
}

} // namespace all
