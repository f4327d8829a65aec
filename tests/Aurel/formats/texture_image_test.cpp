/*
 * Checks how picture files become texture data, first from bytes in memory, then through a path on
 * disk. The decoder tests encode pixels from `gradient` with the test image writer and compare
 * what comes back, or feed damaged files and expect an error text. The path tests write DDS or PNG
 * bytes into the fixture's folder, load them by path, and check which format wins and which
 * warning reaches the log. `write` needs the folder made by `SetUp`.
 */
#include "Aurel/formats/image_decoder.h"
#include "Aurel/formats/texture_image.h"
#include "TarnFoundation/log_capture.h"
#include "dds_writer.h"
#include "image_writer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using TarnGpu::Format;

// A folder of its own under the test's temporary folder, removed afterwards.
class TextureImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("aurel_texture_image_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // An existing folder is no error here, so a test can reuse the name that an earlier test
        // with the same seed had.
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = (m_dir / name).string();
        // Binary mode keeps the bytes as they are on platforms that translate line ends. The
        // unnamed stream is destroyed at the end of the statement, which flushes and closes the
        // file before its path is handed on.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    std::filesystem::path m_dir;
};

// Row by row, four bytes a pixel. Pixel (4, 2) of the 5x3 picture is 160, 120, 6, 251: alpha
// differs from 255 past the first column, so a decoder that drops it is noticed. Wider pictures
// wrap modulo 256, as red does at x = 7, where 280 becomes 24.
std::vector<uint8_t> gradient(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 40), uint8_t(y * 60), uint8_t(x + y), uint8_t(255 - x)});
    return rgba;
}

TEST(ImageDecoder, PngDecodesToRgba8Exactly) {
    const auto pixels = gradient(5, 3);
    std::string error;
    auto image = Aurel::decodeImage(aurel_test::encodePng(5, 3, pixels), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->format, Format::R8G8B8A8_UNORM);
    EXPECT_EQ(image->width, 5u);
    EXPECT_EQ(image->height, 3u);
    EXPECT_EQ(image->mipLevels, 1u);
    EXPECT_EQ(image->arrayLayers, 1u);
    EXPECT_EQ(image->data, pixels);
}

TEST(ImageDecoder, BrokenFilesFailWithTheDecodersReason) {
    const auto png = aurel_test::encodePng(16, 16, gradient(16, 16));
    const auto jpeg = aurel_test::encodeJpeg(16, 16, gradient(16, 16));
    // A PNG header claiming 2^31 - 1 pixels a side, nothing behind it.
    std::vector<uint8_t> huge(png.begin(), png.begin() + 33);
    // Bytes 16 to 19 and 20 to 23 of a PNG hold width and height, high byte first. The 33 bytes
    // kept are the signature (8) and the header chunk (25), so 16 a side becomes 0x7f000010.
    huge[16] = huge[20] = 0x7f;
    const std::vector<std::vector<uint8_t>> files = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
        std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),
        huge,
    };
    for (const auto& file : files) {
        // A fresh string for each file, so that the text of an earlier failure cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(Aurel::decodeImage(file, &error)) << file.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(TextureImageTest, DdsPathsAreReadAsDds) {
    auto fields = aurel_test::legacyRgba8(2, 2);
    const auto payload = aurel_test::countingBytes(16);
    auto image = Aurel::loadTextureImage(write("two.dds", aurel_test::writeDds(fields, payload)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->data, payload);
    // The file's format wins over the texture's.
    image = Aurel::loadTextureImage(write("three.dds", aurel_test::writeDds(fields, payload)),
                                    Format::R8G8B8A8_SRGB);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, Format::R8G8B8A8_UNORM);
}

TEST_F(TextureImageTest, OtherPathsAreDecodedAndKeepTheTexturesFormat) {
    const auto path = write("picture.png", aurel_test::encodePng(4, 4, gradient(4, 4)));
    auto image = Aurel::loadTextureImage(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, Format::R8G8B8A8_UNORM);
    // The same file under another format: the label changes and the bytes stay equal, so no colour
    // conversion takes place.
    image = Aurel::loadTextureImage(path, Format::R8G8B8A8_SRGB);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, Format::R8G8B8A8_SRGB);
    EXPECT_EQ(image->data, gradient(4, 4));
}

TEST_F(TextureImageTest, FailuresAreLoggedWithTheirTexts) {
    // Must stand before the loads whose warnings it is to catch. Each check searches for the path
    // along with the text, so a warning about another file cannot match.
    LogCapture log;
    const auto missing = (m_dir / "missing.png").string();
    EXPECT_FALSE(Aurel::loadTextureImage(missing));
    EXPECT_NE(log.text().find("texture warning: Failed to open texture file " + missing), std::string::npos)
        << log.text();

    const auto broken = write("broken.png", {'P', 'N', 'G'});
    EXPECT_FALSE(Aurel::loadTextureImage(broken));
    EXPECT_NE(log.text().find("texture warning: Failed to load texture " + broken + " "), std::string::npos)
        << log.text();

    auto fields = aurel_test::legacyRgba8(2, 2);
    // One byte short of the 16 that 2x2 pixels of four bytes need.
    const auto truncated =
        write("truncated.dds", aurel_test::writeDds(fields, aurel_test::countingBytes(15)));
    EXPECT_FALSE(Aurel::loadTextureImage(truncated));
    EXPECT_NE(log.text().find("texture warning: Failed to load dds texture " + truncated), std::string::npos)
        << log.text();

    // A missing DDS file gives the same text as a truncated one, while a missing PNG has a text of
    // its own for the failed opening.
    const auto missingDds = (m_dir / "missing.dds").string();
    EXPECT_FALSE(Aurel::loadTextureImage(missingDds));
    EXPECT_NE(log.text().find("texture warning: Failed to load dds texture " + missingDds), std::string::npos)
        << log.text();
}

} // namespace
