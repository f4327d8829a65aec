// Writes the broken-file corpus (tests/data/broken) and the fuzzers' seed
// corpora (tests/fuzz/<target>) of the engine's file readers. The files are
// committed; run this again after changing it:
//   <build>/bin/aurel_corpus_generator <build>/bin/aurel_test_shaders tests/data/broken tests/fuzz
#include "dds_writer.h"
#include "image_writer.h"
#include "spirv_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace aurel_test;

// Creates missing directories first and replaces an existing file, so the generator can run again
// over its own output. An empty vector gives an empty file.
void write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Passes the characters on as bytes, so line ends stay as written and no terminating zero is
// added.
void write(const fs::path& path, const std::string& text) {
    write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A size beyond the end is clamped and gives back the whole input.
std::vector<uint8_t> cut(const std::vector<uint8_t>& bytes, size_t size) {
    return {bytes.begin(), bytes.begin() + std::min(size, bytes.size())};
}

// RGBA rows from the top. Up to 16 pixels a side the ramps fit a byte (15 * 16 = 240); pixel (3,
// 5) becomes 48, 80, 6, 255.
std::vector<uint8_t> pattern(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 16), uint8_t(y * 16), uint8_t(x ^ y), 255});
    return rgba;
}

// Leaves pixelFlags at its default of 0x4, which is what makes the code field count.
DdsFields bc1(uint32_t size, uint32_t levels) {
    DdsFields f;
    f.width = f.height = size;
    f.mipCount = levels;
    f.code = fourCC('D', 'X', 'T', '1');
    return f;
}

void writeDdsFiles(const fs::path& broken, const fs::path& seeds) {
    const auto valid = writeDds(legacyRgba8(4, 4), countingBytes(64));
    write(seeds / "rgba8_legacy.dds", valid);
    // BC1 packs 4x4 texels into 8 bytes and small levels still fill a block: 8, 4, 2 and 1 texels
    // a side take 32 + 8 + 8 + 8 = 56 bytes.
    write(seeds / "bc1_mips.dds", writeDds(bc1(8, 4), countingBytes(56)));
    DdsFields array;
    array.width = 4;
    array.height = 2;
    array.mipCount = 3;
    array.dx10 = Dx10Fields{.dxgiFormat = 28, .arraySize = 2};
    // Levels of 4x2, 2x1 and 1x1 hold 11 texels, so 44 bytes a layer and 88 for the two layers.
    write(seeds / "rgba8_array_mips.dds", writeDds(array, countingBytes(88)));
    DdsFields cube;
    cube.dx10 = Dx10Fields{.dxgiFormat = 98, .miscFlags = 4, .arraySize = 1};
    // At the default 4x4 size each of the six faces is one 16-byte block; arraySize counts cubes
    // here, not faces.
    write(seeds / "bc7_cube.dds", writeDds(cube, countingBytes(6 * 16)));
    DdsFields volume = legacyRgba8(2, 2);
    volume.depth = 2;
    volume.caps2 = 0x200000;
    write(seeds / "rgba8_volume.dds", writeDds(volume, countingBytes(32)));

    write(broken / "dds_empty.dds", std::vector<uint8_t>{});
    // The magic and header take 128 bytes, so this ends inside the header, while the next file
    // lacks just its last payload byte.
    write(broken / "dds_header_cut.dds", cut(valid, 90));
    write(broken / "dds_payload_cut.dds", cut(valid, valid.size() - 1));
    // Every case starts from the valid 4x4 file, so it differs only in what change sets. The
    // payload stays at the 64 bytes that fit the unchanged header.
    auto bad = [&](const char* name, auto change, size_t payload = 64) {
        DdsFields f = legacyRgba8(4, 4);
        change(f);
        write(broken / name, writeDds(f, countingBytes(payload)));
    };
    bad("dds_bad_magic.dds", [](DdsFields& f) { f.magic = fourCC('D', 'D', 'S', '!'); });
    bad("dds_zero_width.dds", [](DdsFields& f) { f.width = 0; });
    bad("dds_huge_dimensions.dds", [](DdsFields& f) { f.width = f.height = 0xffffffffu; });
    bad("dds_too_many_levels.dds", [](DdsFields& f) { f.mipCount = 0xffffffffu; });
    // The base file describes its pixels by masks, so the flags must switch to 4 for the code to
    // be looked at.
    bad("dds_unknown_fourcc.dds",
        [](DdsFields& f) { f.pixelFlags = 4, f.code = fourCC('?', '?', '?', '?'); });
    bad("dds_unknown_dxgi.dds", [](DdsFields& f) { f.dx10 = Dx10Fields{.dxgiFormat = 0xdead}; });
    bad("dds_overflowing_array.dds", [](DdsFields& f) {
        f.width = f.height = 16384;
        // Six faces times 0x2aaaaaab cubes is 2^32 + 2, which 32-bit arithmetic would shrink to 2
        // layers.
        f.dx10 = Dx10Fields{.dxgiFormat = 2, .miscFlags = 4, .arraySize = 0x2aaaaaab};
    });
    bad("dds_largest_sizes.dds", [](DdsFields& f) {
        f.width = f.height = 16384;
        // 16384 is 2^14, so 15 levels are the full chain: the fields agree with each other and
        // only the tiny payload gives the file away.
        f.mipCount = 15;
        f.dx10 = Dx10Fields{.dxgiFormat = 2, .arraySize = 2048};
    });
    bad("dds_huge_volume.dds", [](DdsFields& f) { f.caps2 = 0x200000, f.depth = 0x7fffffff; });
    DdsFields dx10;
    dx10.dx10 = Dx10Fields{};
    // The extra header spans bytes 128 to 147; stopping at 140 keeps its first three fields and
    // loses arraySize.
    write(broken / "dds_dx10_header_cut.dds", cut(writeDds(dx10, {}), 140));
}

void writeImageFiles(const fs::path& broken) {
    const auto png = encodePng(16, 16, pattern(16, 16));
    const auto jpeg = encodeJpeg(16, 16, pattern(16, 16));
    write(broken / "png_empty.png", std::vector<uint8_t>{});
    write(broken / "png_truncated.png", cut(png, png.size() / 2));
    write(broken / "png_text.png", std::string("this is not a picture\n"));
    // The first 33 bytes are the PNG signature and the whole header chunk. Bytes 16 and 20 are the
    // top bytes of the big-endian width and height, so 16 turns into 0x7f000010.
    auto huge = cut(png, 33);
    huge[16] = huge[20] = 0x7f; // 2^31 - 1 pixels a side
    write(broken / "png_huge_dimensions.png", huge);
    auto corrupt = png;
    // Starting at 40 spares the signature and header chunk, so the picture still announces itself
    // as 16 x 16.
    for (size_t i = 40; i < corrupt.size(); i += 3)
        corrupt[i] ^= 0x5a; // image data and checksums scrambled
    write(broken / "png_corrupt_data.png", corrupt);
    write(broken / "jpg_truncated.jpg", cut(jpeg, 40));
}

void writeObjFiles(const fs::path& broken, const fs::path& seeds) {
    write(seeds / "cube.obj",
          std::string("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 -1\nvn 0 0 1\nvn -1 0 0\n"
                      "vn 1 0 0\nvn 0 -1 0\nvn 0 1 0\n"
                      "f 1/1/1 4/4/1 3/3/1 2/2/1\nf 5/1/2 6/2/2 7/3/2 8/4/2\n"
                      "f 1/1/3 5/2/3 8/3/3 4/4/3\nf 2/1/4 3/4/4 7/3/4 6/2/4\n"
                      "f 1/1/5 2/2/5 6/3/5 5/4/5\nf 4/1/6 8/2/6 7/3/6 3/4/6\n"));
    // Mixes the corner forms v, v/vt, v//vn and v/vt/vn. Negative indices count back from the
    // latest entry: with four vertices, -4 is the first and -1 the fourth.
    write(seeds / "mixed_corners.obj",
          std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\n"
                      "g a\nf 1 2 3\nf 1/1 2/1 3/1\nf 1//1 2//1 3//1\ng b\nf -4/-1/-1 -3/-1/-1 -1/-1/-1\n"
                      "p 1\nl 1 2\n"));

    write(broken / "obj_empty.obj", std::string());
    write(broken / "obj_missing_indices.obj",
          std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1/1 2/1 3/1\n"));
    // With three vertices, one vt and one vn, the indices 9, 99 and -30 lie outside the lists, and
    // 0 names nothing because OBJ counts from 1.
    write(broken / "obj_out_of_range.obj",
          std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/9/9 2/1/1 3/1/1\nf 1 2 99\n"
                      "f -1 -2 -30\nf 0 1 2\n"));
    write(broken / "obj_points_and_lines.obj",
          std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\nl 1 2\nl 2 3 1\n"));
    write(broken / "obj_two_corners.obj", std::string("v 0 0 0\nv 1 0 0\nf 1 2\nf 1\nf\n"));
    // Given as bytes because a string literal would end at the embedded zero. The last index,
    // eleven nines, does not fit in 32 bits.
    write(broken / "obj_garbage.obj",
          std::vector<uint8_t>{'v', ' ',  0xff, 0x00, 'f',  ' ', '1', '/', '/', '/',
                               '/', '\n', 'v',  'n',  '\n', 'f', ' ', '-', '9', '9',
                               '9', '9',  '9',  '9',  '9',  '9', '9', '9', '9', '\n'});
}

void writeSpirvFiles(const fs::path& shaders, const fs::path& broken, const fs::path& seeds) {
    const auto vertex = readBytes((shaders / "introspection.vert.spv").string());
    const auto fragment = readBytes((shaders / "introspection.frag.spv").string());
    // The fixed offsets patched below need real shader bytes, so the run ends before any SPIR-V
    // file is written.
    if (vertex.empty() || fragment.empty()) {
        std::fprintf(stderr, "test shaders missing in %s\n", shaders.c_str());
        std::exit(1);
    }
    write(seeds / "introspection.vert.spv", vertex);
    write(seeds / "introspection.frag.spv", fragment);
    write(seeds / "vertex_index_only.vert.spv", readBytes((shaders / "vertex_index_only.vert.spv").string()));

    write(broken / "spv_empty.spv", std::vector<uint8_t>{});
    write(broken / "spv_text.spv", std::string("#version 450\nvoid main() {}\n"));
    // A SPIR-V header is five words, so these 20 bytes hold no instruction at all.
    write(broken / "spv_header_only.spv", cut(vertex, 20));
    write(broken / "spv_truncated.spv", cut(vertex, vertex.size() * 2 / 5));
    // Whole modules are a multiple of four bytes long; taking off three leaves a partial word at
    // the end.
    write(broken / "spv_odd_length.spv", cut(vertex, vertex.size() - 3));
    auto bound = vertex;
    bound[12] = bound[13] = bound[14] = bound[15] = 0xff; // id bound 2^32 - 1
    write(broken / "spv_huge_bound.spv", bound);
    auto length = vertex;
    // Instructions start at byte 20, and the upper half of the first word, bytes 22 and 23 in
    // little-endian order, is its length.
    length[22] = length[23] = 0xff; // first instruction claims 65535 words
    write(broken / "spv_long_instruction.spv", length);
    // One operand changed from 0 to 7: found by the fuzzer, it made the SPIR-V
    // parser read far outside its tables.
    auto operand = vertex;
    // This offset belongs to one exact compiled form of the shader; after a change to the shader
    // or its compiler it has to be found again.
    operand[1743] = 7;
    write(broken / "spv_bad_operand.spv", operand);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SHADER_DIR BROKEN_DIR FUZZ_DIR\n", argv[0]);
        return 2;
    }
    const fs::path shaders = argv[1], broken = argv[2], fuzz = argv[3];
    writeDdsFiles(broken, fuzz / "dds_reader");
    writeImageFiles(broken);
    writeObjFiles(broken, fuzz / "obj_mesh");
    // Runs last, so the other files are already written if missing shaders end the program with
    // status 1.
    writeSpirvFiles(shaders, broken, fuzz / "shader_introspection");
    return 0;
}
