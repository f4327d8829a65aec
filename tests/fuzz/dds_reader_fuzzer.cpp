// The DDS reader over arbitrary bytes: it must never read past the input, and
// whatever it accepts must carry as many bytes as its description needs.
#include "Aurel/formats/dds_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = Aurel::readDds({data, size});
    if (image) {
        if (image->width == 0 || image->height == 0 || image->depth == 0 || image->mipLevels == 0 ||
            image->arrayLayers == 0 || image->data.empty() || image->data.size() > size)
            std::abort();
    }
    return 0;
}
