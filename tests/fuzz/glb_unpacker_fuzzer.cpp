// The GLB unpacker reads files the user picks; any bytes must give a document
// or a reason, never a crash or a read past the input.
#include "glb_unpacker.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView contents(data, qsizetype(size));
    const UnpackedGlb unpacked = unpackGlb(contents, QStringLiteral("/models"));
    // Every file it names must be a part of the input.
    for (const UnpackedGlb::File& file : unpacked.files)
        if (file.bytes.data() < contents.data() || file.bytes.data() + file.bytes.size() > contents.data() + size)
            __builtin_trap();
    return 0;
}
