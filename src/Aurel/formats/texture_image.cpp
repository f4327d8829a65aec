/*
 * Reads a whole file into memory and passes the bytes to the DDS reader or the general image
 * decoder, chosen by the path's ending. Both report failure through an empty optional plus a
 * reason, which ends up in the log.
 */
#include "Aurel/formats/texture_image.h"

#include "Aurel/formats/dds_reader.h"
#include "Aurel/formats/image_decoder.h"
#include "TarnFoundation/logging.h"

#include <fstream>
#include <iterator>
#include <spdlog/spdlog.h>

namespace Aurel {

namespace {

std::shared_ptr<spdlog::logger> logger() {
    return TarnFoundation::createLogger("texture");
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<TextureImage> loadTextureImage(const std::string& path, TarnGpu::Format textureFormat) {
    // The match is case-sensitive: a path ending in ".DDS" goes to decodeImage.
    if (path.ends_with(".dds")) {
        // This text survives only when the file could not be read, since readDds is then never
        // called to replace it.
        std::string reason = "cannot open the file";
        std::optional<TextureImage> image;
        if (auto bytes = readWholeFile(path))
            image = readDds(*bytes, &reason);
        if (!image) {
            logger()->warn("Failed to load dds texture {}", path);
            logger()->info("{}: {}", path, reason);
        }
        return image;
    }

    auto bytes = readWholeFile(path);
    if (!bytes) {
        logger()->warn("Failed to open texture file {}", path);
        return std::nullopt;
    }
    std::string reason;
    auto image = decodeImage(*bytes, &reason);
    if (!image) {
        logger()->warn("Failed to load texture {} {}", path, reason);
        return std::nullopt;
    }
    // Changes the label alone; the decoded bytes are not converted.
    if (textureFormat != TarnGpu::Format::UNDEFINED)
        image->format = textureFormat;
    return image;
}

} // namespace Aurel
