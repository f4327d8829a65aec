// The MPO splitter reads files the user picks; any bytes must give a pair or an
// error, never a crash or a read past the input.
#include "common/mpo_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView file(data, qsizetype(size));
    jpegStreamProblem(file);
    const MpoImages images = splitMpo(file);
    // Both images lie inside the input.
    if (images.ok() && (images.first.data() != file.data() || images.second.data() < file.data() ||
                        images.second.data() + images.second.size() > file.data() + file.size()))
        __builtin_trap();
    return 0;
}
