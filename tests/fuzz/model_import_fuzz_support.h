// What the importer's fuzz targets share: small limits, so an input cannot
// spend a run's memory on one picture, and a folder of their own for the
// files a model names.
#pragma once

#include "model_import/model_importer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

inline all::ImportOptions smallLimits() {
    all::ImportOptions options;
    options.limits.maxImageSide = 1024;
    options.limits.maxDecodedImageBytes = 16u << 20;
    options.limits.maxResourceBytes = 16u << 20;
    return options;
}

// One folder per process, made on first use.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "model-import-fuzz-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()) ? pattern : std::string("."));
    }();
    return folder;
}

// Writes `bytes` as `name` into the scratch folder, for the model to name.
inline void writeScratch(const char* name, std::string_view bytes) {
    std::ofstream(scratchFolder() / name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// The input cut at the first `separator`: what comes before, and after.
inline std::pair<std::string_view, std::string_view> split(std::string_view input,
                                                           std::string_view separator) {
    const std::size_t at = input.find(separator);
    if (at == std::string_view::npos)
        return {input, {}};
    return {input.substr(0, at), input.substr(at + separator.size())};
}

} // namespace fuzz
