/*
 * Packs images into one icon in memory: a directory of fixed-size entries, then one bitmap per
 * image in the same order. The bitmaps are built first, because a directory entry states the
 * length and offset of data that follows later. Numbers are written byte by byte, low byte first,
 * so the result does not depend on the machine's byte order.
 */
#include "ico_writer.h"

#include <cstdint>

namespace assetgen {

namespace {

void put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

std::vector<unsigned char> dib(const Image& image) {
    const int w = image.width(), h = image.height();
    // One bit per pixel, with rows padded to 4 bytes: 16 pixels take 4 bytes, 48 pixels take 8.
    const int maskStride = ((w + 31) / 32) * 4;
    std::vector<unsigned char> out;
    put32(out, 40);
    put32(out, static_cast<uint32_t>(w));
    put32(out, static_cast<uint32_t>(h * 2)); // colour rows and mask rows
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    auto bytes = image.toBytes(4);
    // A positive height in the header means bottom-up rows, so the last row goes first; the mask
    // below has to follow the same order.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    // The mask marks fully transparent pixels for readers that ignore alpha.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<unsigned char> row(static_cast<size_t>(maskStride), 0);
        for (int x = 0; x < w; ++x)
            if (bytes[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0)
                row[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::vector<unsigned char> encodeIco(const std::vector<Image>& images) {
    std::vector<std::vector<unsigned char>> blobs;
    for (const Image& image : images)
        blobs.push_back(dib(image));
    std::vector<unsigned char> out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<uint16_t>(images.size()));
    // Pixel data starts after the 6-byte header and 16 bytes per entry. With four images that is
    // 70; a first image of 16x16 takes 40 + 1024 + 64 = 1128 bytes, so the second starts at 1198.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The size fields are single bytes, and 0 stands for 256.
        out.push_back(static_cast<unsigned char>(images[i].width() >= 256 ? 0 : images[i].width()));
        out.push_back(static_cast<unsigned char>(images[i].height() >= 256 ? 0 : images[i].height()));
        out.push_back(0);
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<uint32_t>(blobs[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(blobs[i].size());
    }
    for (const auto& b : blobs)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

} // namespace assetgen
