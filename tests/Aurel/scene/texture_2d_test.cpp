/*
 * Loads DDS and PNG files into a texture and checks the properties that come out: dimensions,
 * levels, layers, format and pixel bytes. The images are built in memory, written to the temporary
 * directory by writeFile and removed once loaded. One texture is loaded twice to show that nothing
 * of the first image survives the second.
 */
#include "Aurel/scene/texture_2d.h"
#include "TarnFoundation/log_capture.h"
#include "dds_writer.h"
#include "image_writer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The stream closes on return, so the caller gets the path of a finished file, which it must
// remove itself.
std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

TEST(Texture2D, MissingFileIsLoggedAndLeavesTheTextureAsItWas) {
    LogCapture log;
    Aurel::Texture2D texture;
    EXPECT_EQ(texture.type.get(), 1u);
    EXPECT_FALSE(texture.loadTexture("no/such/image.png"));
    EXPECT_NE(log.text().find("Failed to open texture file no/such/image.png"), std::string::npos);
    EXPECT_TRUE(texture.pixelData.get().empty());
    // UNDEFINED is the format of a texture that has loaded nothing.
    EXPECT_EQ(texture.format.get(), TarnGpu::Format::UNDEFINED);
}

TEST(Texture2D, ImageAfterDdsTakesAllItsDimensionsFromTheNewFile) {
    // A 4 × 4 DDS with three levels and two layers, then a 2 × 1 PNG.
    auto fields = aurel_test::legacyRgba8(4, 4);
    fields.mipCount = 3;
    fields.dx10 = aurel_test::Dx10Fields{.arraySize = 2};
    // The levels hold 4 × 4, 2 × 2 and 1 × 1 texels of four bytes: 21 × 4 = 84 bytes a layer, 168
    // for both.
    const size_t layerBytes = (16 + 4 + 1) * 4;
    const std::string dds = writeFile(
        "aurel_texture_2d_test.dds", aurel_test::writeDds(fields, aurel_test::countingBytes(2 * layerBytes)));
    const std::string png =
        writeFile("aurel_texture_2d_test.png", aurel_test::encodePng(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}));

    Aurel::Texture2D texture;
    int changes = 0;
    texture.changed.connect([&](Aurel::Texture*) { ++changes; });
    ASSERT_TRUE(texture.loadTexture(dds));
    EXPECT_EQ(texture.mipLevels.get(), 3u);
    EXPECT_EQ(texture.arrayLayers.get(), 2u);
    EXPECT_EQ(texture.pixelData.get().size(), 2 * layerBytes);
    EXPECT_EQ(texture.format.get(), TarnGpu::Format::R8G8B8A8_UNORM);
    // Only some notification is required; the number is left open.
    EXPECT_GT(changes, 0);

    ASSERT_TRUE(texture.loadTexture(png));
    EXPECT_EQ(texture.width.get(), 2u);
    EXPECT_EQ(texture.height.get(), 1u);
    // Keeping the earlier 3 levels and 2 layers would describe far more data than the PNG's 2 × 1
    // × 4 = 8 bytes.
    EXPECT_EQ(texture.mipLevels.get(), 1u);
    EXPECT_EQ(texture.arrayLayers.get(), 1u);
    EXPECT_EQ(texture.pixelData.get(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(texture.path.get(), png);
    std::filesystem::remove(dds);
    std::filesystem::remove(png);
}

TEST(Texture2D, KeepsAFormatChosenBeforeLoadingAnImage) {
    const std::string png =
        writeFile("aurel_texture_2d_srgb_test.png", aurel_test::encodePng(1, 1, {9, 9, 9, 255}));
    Aurel::Texture2D texture;
    // Must come before loadTexture: the loader respects a format that is already set.
    texture.format = TarnGpu::Format::R8G8B8A8_SRGB;
    ASSERT_TRUE(texture.loadTexture(png));
    EXPECT_EQ(texture.format.get(), TarnGpu::Format::R8G8B8A8_SRGB);
    std::filesystem::remove(png);
}

} // namespace
