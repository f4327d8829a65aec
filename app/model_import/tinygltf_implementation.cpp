// tinygltf's code, built once with no file access and no image decoder of its
// own: files come from our callbacks, pictures from our decoder.
// Its writer needs <fstream>, which TINYGLTF_NO_FS keeps it from including.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-parameter"
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <tiny_gltf.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#else
#pragma GCC diagnostic pop
#endif

namespace tinygltf {

// Declared by the header in every configuration, defined only with its image
// writer: models are never written, so the writer stays out.
bool WriteImageData(const std::string*, const std::string*, const Image*, bool, std::string*, void*) {
    return false;
}

// The defaults the loader starts with, defined only with its own file access
// and image decoder. Our reader replaces every one before it loads, so these
// only say no; without them the linker would take another library's copy.
bool FileExists(const std::string&, void*) {
    return false;
}
std::string ExpandFilePath(const std::string& path, void*) {
    return path;
}
bool ReadWholeFile(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
    if (err)
        *err += "no file access\n";
    return false;
}
bool WriteWholeFile(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}
bool LoadImageData(Image*, const int, std::string* err, std::string*, int, int, const unsigned char*, int,
                   void*) {
    if (err)
        *err += "no image decoder\n";
    return false;
}

} // namespace tinygltf
