// The stereo photo reader over the bytes of a file the user picked: MPO
// splitting, both decoders and the decoding limits together. Any bytes give a
// picture within the largest side or an error, never a crash, an allocation
// past the limit or a read past the input.
#include "common/stereo_photo.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Small, so that the scaling path is taken by most pictures that decode.
constexpr int kLargestSide = 256;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image format plugins are found through the application object.
    static QCoreApplication application(*argc, *argv);
    // Decoders' complaints about broken files would cost more than the input.
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.gui.imageio*=false");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte says whether the rest is read as an MPO file.
    const bool mpo = data[0] & 1;
    const QByteArrayView contents(data + 1, qsizetype(size - 1));
    const StereoPhoto photo = decodeStereoPhoto(contents, mpo, kLargestSide);
    if (photo.ok() == photo.sideBySide.isNull())
        std::abort();
    // Within the largest side, up to rounding of the two eyes' halves.
    if (photo.ok() &&
        (photo.sideBySide.width() > kLargestSide + 1 || photo.sideBySide.height() > kLargestSide))
        std::abort();
    return 0;
}
