/*
 * Locates the JSON and binary parts of a GLB file as views into the caller's bytes, without
 * copying. isGlb() tests the magic, which readGlbChunks() does not look at again. The header's
 * length, once checked against the real size, bounds all later reads, and bytes after it are
 * ignored. Version 1 has a fixed layout; other version numbers go through the chunk loop, so the
 * caller decides which versions it accepts.
 */
#include "glb_chunks.h"

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;     // "glTF"
constexpr std::uint32_t kGlbJsonChunk = 0x4E4F534A; // "JSON"
constexpr std::uint32_t kGlbBinChunk = 0x004E4942;  // "BIN\0"
constexpr qsizetype kGlbHeaderSize = 12;
constexpr qsizetype kGlbChunkHeaderSize = 8;
// Version 1 (the KHR_binary_glTF extension): content length and format follow the header.
constexpr qsizetype kGlbVersion1HeaderSize = 20;

// Assembles a little-endian value from its last byte down, whatever the host's byte order: 67 6C
// 54 46 gives 0x46546C67. The caller must have checked that four bytes follow the offset.
std::uint32_t readU32(QByteArrayView bytes, qsizetype offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[offset + i]);
    return value;
}

// Starts from a fresh result, so chunks found before the failure are not handed out.
GlbChunks failure(QString error) {
    GlbChunks chunks;
    chunks.error = std::move(error);
    return chunks;
}

} // namespace

bool isGlb(QByteArrayView contents) {
    return contents.size() >= 4 && readU32(contents, 0) == kGlbMagic;
}

GlbChunks readGlbChunks(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    if (size < kGlbHeaderSize)
        return failure(QStringLiteral("the GLB header is cut off after %1 bytes").arg(size));
    GlbChunks chunks;
    chunks.version = readU32(bytes, 4);
    // Held in 64 bits so that the sums and comparisons below cannot wrap at 4 GiB.
    const std::uint64_t length = readU32(bytes, 8);
    if (length > std::uint64_t(size))
        return failure(QStringLiteral("the GLB header gives a length of %1 bytes, but the file has %2")
                           .arg(length)
                           .arg(size));

    if (chunks.version == 1) {
        // Has to come before the content check, whose unsigned subtraction would wrap for a length
        // under 20.
        if (length < std::uint64_t(kGlbVersion1HeaderSize))
            return failure(QStringLiteral("the GLB header is cut off after %1 bytes").arg(length));
        const std::uint64_t contentLength = readU32(bytes, 12);
        if (contentLength > length - kGlbVersion1HeaderSize)
            return failure(QStringLiteral("the GLB content of %1 bytes runs past the end of the file")
                               .arg(contentLength));
        chunks.json = bytes.sliced(kGlbVersion1HeaderSize, qsizetype(contentLength));
        const qsizetype bodyStart = kGlbVersion1HeaderSize + qsizetype(contentLength);
        chunks.binary = bytes.sliced(bodyStart, qsizetype(length) - bodyStart);
        chunks.hasBinary = true;
        return chunks;
    }

    bool seenJson = false;
    std::uint64_t offset = kGlbHeaderSize;
    for (int index = 0; offset < length; ++index) {
        // The loop condition keeps offset below length, so this subtraction cannot wrap; passing
        // the test makes the one for chunkLength valid too.
        if (length - offset < std::uint64_t(kGlbChunkHeaderSize))
            return failure(QStringLiteral("the GLB chunk header at byte %1 is cut off").arg(offset));
        const std::uint64_t chunkLength = readU32(bytes, qsizetype(offset));
        const std::uint32_t chunkType = readU32(bytes, qsizetype(offset + 4));
        if (chunkLength > length - offset - kGlbChunkHeaderSize)
            return failure(
                QStringLiteral(
                    "the GLB chunk at byte %1 gives a length of %2 bytes, past the end of the file")
                    .arg(offset)
                    .arg(chunkLength));
        const QByteArrayView data =
            bytes.sliced(qsizetype(offset + kGlbChunkHeaderSize), qsizetype(chunkLength));
        if (index == 0) {
            if (chunkType != kGlbJsonChunk)
                return failure(QStringLiteral("the first GLB chunk is not the JSON chunk"));
            chunks.json = data;
            seenJson = true;
        } else if (index == 1 && chunkType == kGlbBinChunk) {
            // Only the chunk right after JSON may be the buffer; later chunks
            // belong to extensions and are skipped, as readers must.
            chunks.binary = data;
            chunks.hasBinary = true;
        }
        // Advances by at least 8, so even empty chunks end the loop, and never passes length. A
        // first chunk of 100 bytes puts the next header at 12 + 8 + 100 = 120.
        offset += kGlbChunkHeaderSize + chunkLength;
    }
    // Happens only when the header's length is 12 or less, since a first chunk of another type has
    // already failed.
    if (!seenJson)
        return failure(QStringLiteral("the GLB file has no JSON chunk"));
    return chunks;
}
