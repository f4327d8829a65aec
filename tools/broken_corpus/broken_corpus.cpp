// Writes the broken model files of the broken-file corpus (tests/data/broken)
// and the empty, garbage and huge-count files of the other kinds the programs
// open; the engine's DDS, OBJ, PNG and SPIR-V files come from
// tests/Aurel/formats/corpus_generator.cpp, the MPO files from
// tests/app/common/photo/mpo_corpus_generator.cpp. Deterministic, so that the
// test "broken_corpus_up_to_date" can compare the committed files with a fresh
// run. After changing it:
//   <build>/bin/duoscope_broken_corpus tests/data/broken
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

bool g_ok = true;

void write(const fs::path& folder, const char* name, const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    g_ok = g_ok && bool(out);
}

// The same bytes on every run: a fixed linear congruential sequence.
Bytes garbage(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return bytes;
}

Bytes u32(std::uint32_t value) {
    Bytes bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

Bytes floats(std::initializer_list<float> values) {
    Bytes bytes;
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    return bytes;
}

Bytes base64(const Bytes& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t present = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < present ? std::uint8_t(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= present ? digits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// One triangle: positions (36 bytes) then indices (6 bytes, padded to 8).
Bytes triangleBuffer() {
    return floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Bytes("\0\0\1\0\2\0\0\0", 8);
}

// A glTF document of one triangle in one buffer (its URI given, or none for
// a GLB's binary chunk), with an accessor of `count` positions. `extra` goes
// into the document as it stands: more members, starting with a comma.
Bytes gltfDocument(const Bytes& bufferUri, std::size_t bufferLength, std::uint64_t count,
                   const Bytes& extraViews = "", const Bytes& extra = "") {
    const Bytes uri = bufferUri.empty() ? Bytes() : R"("uri":")" + bufferUri + R"(",)";
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"Broken","mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
           R"("buffers":[{)" +
           uri + R"("byteLength":)" + std::to_string(bufferLength) + "}]," +
           R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6})" +
           extraViews + "]," + R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" +
           std::to_string(count) +
           R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}])" +
           extra + "}";
}

Bytes glb(Bytes json, Bytes binary) {
    json.append((4 - json.size() % 4) % 4, ' ');
    binary.append((4 - binary.size() % 4) % 4, '\0');
    const Bytes body = u32(std::uint32_t(json.size())) + "JSON" + json + u32(std::uint32_t(binary.size())) +
                       Bytes("BIN\0", 4) + binary;
    return "glTF" + u32(2) + u32(std::uint32_t(12 + body.size())) + body;
}

void writeGltfFiles(const fs::path& out) {
    const Bytes buffer = triangleBuffer();
    const Bytes dataUri = "data:application/octet-stream;base64," + base64(buffer);
    const Bytes sound = gltfDocument(dataUri, buffer.size(), 3);
    write(out, "gltf_empty.gltf", "");
    write(out, "gltf_truncated.gltf", sound.substr(0, sound.size() / 2));
    write(out, "gltf_garbage.gltf", garbage(512, 11));
    // A billion positions in a buffer of 44 bytes.
    write(out, "gltf_huge_count.gltf", gltfDocument(dataUri, buffer.size(), 1000000000));
    // Buffers and images that lie outside the file's folder must never be read.
    write(out, "gltf_buffer_parent_path.gltf", gltfDocument("../../../../../../../../etc/passwd", 44, 3));
    write(out, "gltf_buffer_absolute_path.gltf", gltfDocument("/etc/passwd", 44, 3));
    write(out, "gltf_buffer_file_url.gltf", gltfDocument("file:///etc/passwd", 44, 3));
    write(
        out, "gltf_image_parent_path.gltf",
        gltfDocument(dataUri, buffer.size(), 3, "", R"(,"images":[{"uri":"../../../../../../etc/passwd"}])"));
    write(out, "gltf_buffer_missing.gltf", gltfDocument("no_such_buffer.bin", 44, 3));
    // Four positions from a view of three.
    write(out, "gltf_accessor_overrun.gltf", gltfDocument(dataUri, buffer.size(), 4));
    // An accessor whose view is sound but whose byte offset reaches past it.
    {
        Bytes offset = gltfDocument(dataUri, buffer.size(), 3);
        const Bytes count = R"("componentType":5126,"count":3)";
        offset.replace(offset.find(count), count.size(), R"("componentType":5126,"byteOffset":24,"count":3)");
        write(out, "gltf_accessor_offset_overrun.gltf", offset);
    }
    // Index 7 of three positions.
    {
        Bytes overrun = triangleBuffer();
        overrun[40] = 7;
        write(out, "gltf_index_overrun.gltf",
              gltfDocument("data:application/octet-stream;base64," + base64(overrun), overrun.size(), 3));
    }
    // "data:" spelled in capitals is no data URI: it names a file, and no such file is read.
    write(out, "gltf_data_uri_case.gltf",
          gltfDocument("DATA:application/octet-stream;base64," + base64(buffer), buffer.size(), 3));
    // A chain of 200,000 nodes, each the only child of the one before.
    {
        constexpr int kChain = 200000;
        Bytes nodes = R"({"name":"Broken","mesh":0,"children":[1]})";
        for (int i = 1; i < kChain; ++i)
            nodes += i + 1 < kChain ? R"(,{"children":[)" + std::to_string(i + 1) + "]}" : Bytes(",{}");
        Bytes chain = gltfDocument(dataUri, buffer.size(), 3);
        const Bytes single = R"({"name":"Broken","mesh":0})";
        chain.replace(chain.find(single), single.size(), nodes);
        write(out, "gltf_node_chain.gltf", chain);
    }

    const Bytes soundGlb = glb(gltfDocument("", buffer.size(), 3), buffer);
    write(out, "glb_empty.glb", "");
    write(out, "glb_truncated.glb", soundGlb.substr(0, soundGlb.size() - 20));
    write(out, "glb_garbage.glb", "glTF" + garbage(300, 12));
    write(out, "glb_huge_count.glb", glb(gltfDocument("", buffer.size(), 1000000000), buffer));
    write(out, "glb_chunk_past_end.glb", soundGlb.substr(0, 12) + u32(0x7FFFFFF0) + soundGlb.substr(16));
    write(out, "glb_buffer_parent_path.glb",
          glb(gltfDocument("../../../../../../../../etc/passwd", 44, 3), buffer));
    // 4,000 images over one buffer view (garbage, not a picture): decoded once at most.
    {
        Bytes images;
        for (int i = 0; i < 4000; ++i)
            images += Bytes(i ? "," : "") + R"({"bufferView":2,"mimeType":"image/png"})";
        Bytes binary = buffer + garbage(64, 14);
        write(out, "glb_many_images.glb",
              glb(gltfDocument("", binary.size(), 3, R"(,{"buffer":0,"byteOffset":44,"byteLength":64})",
                               R"(,"images":[)" + images + "]"),
                  binary));
    }
    // An embedded image whose buffer view runs far past the binary chunk.
    write(out, "glb_image_past_end.glb",
          glb(gltfDocument("", buffer.size(), 3, R"(,{"buffer":0,"byteOffset":40,"byteLength":100000})",
                           R"(,"images":[{"bufferView":2,"mimeType":"image/png"}])"),
              buffer));
}

void writeObjFiles(const fs::path& out) {
    const Bytes sound = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 -1\nvt 0 0\nf 1/1/1 2/1/1 3/1/1\n";
    write(out, "obj_truncated.obj", sound.substr(0, sound.size() - 9));
    // Indices far beyond anything a 32-bit count holds.
    write(out, "obj_huge_index.obj",
          "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\nf 1 2 -4294967296\n");
    // Faces cut short by a carriage return, a form feed, a NUL byte and a
    // trailing slash: each leaves a face of two corners at most.
    write(out, "obj_face_cut_cr.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\r3\n");
    write(out, "obj_face_cut_form_feed.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\f3\n");
    write(out, "obj_face_cut_nul.obj", Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\0003\n", 32));
    write(out, "obj_face_trailing_slash.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/ 2/\n");
    // One polygon of 200,000 corners, and 50,000 groups of one face each.
    {
        Bytes polygon;
        constexpr int kCorners = 200000;
        for (int i = 0; i < kCorners; ++i)
            polygon += "v " + std::to_string(i % 997) + " " + std::to_string(i / 997) + " 0\n";
        polygon += "f";
        for (int i = 1; i <= kCorners; ++i)
            polygon += " " + std::to_string(i);
        write(out, "obj_huge_polygon.obj", polygon + "\n");
        Bytes groups = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        for (int i = 0; i < 50000; ++i)
            groups += "g group" + std::to_string(i) + "\nf 1 2 3\n";
        write(out, "obj_many_groups.obj", groups);
    }
    write(
        out, "obj_huge_count.obj", "v 0 0 0\nf" + [] {
            Bytes corners;
            for (int i = 0; i < 4000; ++i)
                corners += " 1";
            return corners;
        }() + "\n");
}

void writeFbxFiles(const fs::path& out) {
    const Bytes binaryHeader = Bytes("Kaydara FBX Binary  \0\x1a\0", 23) + u32(7400);
    write(out, "fbx_empty.fbx", "");
    write(out, "fbx_truncated.fbx", binaryHeader + u32(1000) + u32(1) + u32(20));
    write(out, "fbx_garbage.fbx", binaryHeader + garbage(400, 13));
    // ASCII FBX whose arrays announce far more values than they hold.
    write(out, "fbx_huge_count.fbx",
          "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n FBXHeaderVersion: 1003\n FBXVersion: 7400\n}\n"
          "Objects:  {\n Geometry: 1, \"Geometry::Broken\", \"Mesh\" {\n"
          "  Vertices: *2000000000 {\n   a: 0,0,0,1,0,0,0,1,0\n  }\n"
          "  PolygonVertexIndex: *2000000000 {\n   a: 0,1,-3\n  }\n }\n}\n");
}

// PLY headers that kept assimp's reader busy for ever: one without its end,
// one whose elements announce more lines than follow.
void writePlyFiles(const fs::path& out) {
    const Bytes header = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                         "property float z\nelement face 1\nproperty list uchar int vertex_indices\n";
    write(out, "ply_header_without_end.ply", header + "0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n");
    write(out, "ply_short_elements.ply", header + "end_header\n0 0 0\n1 0 0\n3 0 1 2\n");
}

void writeOtherKinds(const fs::path& out) {
    write(out, "png_garbage.png", Bytes("\x89PNG\r\n\x1a\n", 8) + garbage(200, 21));
    write(out, "jpg_empty.jpg", "");
    write(out, "jpg_garbage.jpg", Bytes("\xFF\xD8\xFF", 3) + garbage(300, 22));
    // A start-of-frame of 65535 x 65535 pixels and nothing after it.
    write(
        out, "jpg_huge_dimensions.jpg",
        Bytes("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9",
              23));
    write(out, "mpo_empty.mpo", "");
    write(out, "mpo_garbage.mpo", Bytes("\xFF\xD8", 2) + garbage(400, 23));
    write(out, "dds_garbage.dds", "DDS " + garbage(200, 24));
    write(out, "spv_garbage.spv", u32(0x07230203) + garbage(64, 25));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <broken-corpus-dir>\n", argv[0]);
        return 2;
    }
    const fs::path out(argv[1]);
    std::error_code error;
    fs::create_directories(out, error);
    writeGltfFiles(out);
    writeObjFiles(out);
    writeFbxFiles(out);
    writePlyFiles(out);
    writeOtherKinds(out);
    if (!g_ok)
        std::fprintf(stderr, "%s: could not write every file into %s\n", argv[0], argv[1]);
    return g_ok ? 0 : 1;
}
