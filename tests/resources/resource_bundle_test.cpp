// The compiled-in bundle: every path resolves in a program that only links
// duoscope_resources, with the sizes and the storage the viewer relies on.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResource>
#include <gtest/gtest.h>
#include <set>

namespace {

// Opens compiled-in resources by their ":/" paths and compares them with fixed expectations. A
// table of image cases drives one parameterized test, which decodes each path and checks its size
// and, where the case asks for it, its alpha extremes. The other tests name their own paths and
// look at icon sizes, stroke brightness, exact pixels, storage compression and the files a glTF
// scene refers to. The tests share no mutable state, so their order does not matter.
struct ImageCase {
    const char* path;
    int width;
    int height;
    bool transparent; // has fully transparent and fully opaque pixels
};

// A false last field just skips the alpha counts; it does not assert that the picture is opaque.
const ImageCase kImages[] = {
    {":/a.png", 128, 128, true},
    {":/b.png", 128, 128, true},
    {":/3D.png", 128, 128, true},
    {":/3Dcursor.png", 128, 128, true},
    {":/close.png", 128, 128, true},
    {":/stereo3.png", 128, 128, true},
    {":/3D_contrast.png", 128, 128, true},
    {":/velmor.png", 256, 120, true},
    {":/halden_white.png", 256, 120, true},
    {":/13_3840x2160_sbs.jpg", 3840, 2160, false},
    {":/cursor_billboard.png", 256, 256, true},
    {":/white.png", 16, 16, false},
    {":/normal.png", 16, 16, false},
    {":/gray.png", 16, 16, false},
    {":/car_sem.png", 512, 512, false},
    {":/gltf/venice1-env-2k.png", 2048, 2048, false},
    {":/gltf/venice1-env-spec0_05-512.png", 512, 512, false},
    {":/gltf/venice1-env-spec0_1-256.png", 256, 256, false},
    {":/gltf/venice1-sem-512.png", 512, 512, false},
    {":/gltf/tire-normal.png", 512, 128, false},
    {":/gltf/diamonds-normal.png", 256, 256, false},
    {":/gltf/plate-halden.png", 1024, 224, false},
    {":/gltf/plate-halden-normal.png", 1024, 224, false},
    {":/gltf/shadow-car-2.png", 512, 512, true},
    {":/gltf/shadow-car-2-opaque.png", 512, 512, false},
};

class BundleImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(BundleImage, DecodesWithItsSize) {
    const ImageCase& c = GetParam();
    QImage image(QString::fromLatin1(c.path));
    ASSERT_FALSE(image.isNull()) << c.path;
    EXPECT_EQ(image.width(), c.width) << c.path;
    EXPECT_EQ(image.height(), c.height) << c.path;
    if (c.transparent) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        int clear = 0, opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                int a = qAlpha(image.pixel(x, y));
                // Each comparison adds 1 or 0. Alpha 0 raises clear, 255 raises opaque, and a soft
                // edge pixel of 128 raises neither.
                clear += a == 0;
                opaque += a == 255;
            }
        EXPECT_GT(clear, 0) << c.path << " has no transparent background";
        EXPECT_GT(opaque, 0) << c.path << " has no solid stroke";
    }
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleImage, ::testing::ValuesIn(kImages));

TEST(ResourceBundle, ApplicationIconCarriesFourSizes) {
    QImageReader reader(":/zorvik.ico");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    std::set<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << "entry " << i;
        EXPECT_EQ(image.width(), image.height());
        EXPECT_TRUE(image.hasAlphaChannel());
        sizes.insert(image.width());
    }
    // The set ignores order and merges repeated sizes, but a missing or an additional size fails
    // the comparison.
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256}));
}

TEST(ResourceBundle, PanelIconsDrawLightStrokes) {
    // The dock panel is dark (RGB 53, 53, 53): the opaque pixels of a panel
    // icon must be clearly lighter than that.
    for (const char* path : {":/a.png", ":/b.png", ":/3D.png", ":/3Dcursor.png", ":/close.png",
                             ":/stereo3.png", ":/3D_contrast.png"}) {
        QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) {
                    sum += qGray(image.pixel(x, y));
                    ++count;
                }
        // A path that fails to load gives a null image of width and height 0, so the loops count
        // nothing and the test stops here, before the division by count.
        ASSERT_GT(count, 0) << path;
        // The limit is on the mean, so some dark pixels are tolerated: half at 255 and half at the
        // panel's 53 average 154 and pass.
        EXPECT_GT(sum / count, 140.0) << path;
    }
}

// The comparison includes alpha, which qRgb sets to 255, so a pixel with the right colour but some
// transparency fails too. The sample (3, 5) lies inside the 16 by 16 pictures.
TEST(ResourceBundle, FlatTexturesHoldTheirValues) {
    EXPECT_EQ(QImage(":/white.png").pixel(3, 5), qRgb(255, 255, 255));
    EXPECT_EQ(QImage(":/normal.png").pixel(3, 5), qRgb(128, 128, 255));
    EXPECT_EQ(QImage(":/gray.png").pixel(3, 5), qRgb(128, 128, 128));
}

TEST(ResourceBundle, CursorBillboardIsABlueRingOnNothing) {
    QImage ring = QImage(":/cursor_billboard.png").convertToFormat(QImage::Format_ARGB32);
    const int c = ring.width() / 2;
    EXPECT_EQ(qAlpha(ring.pixel(c, c)), 0) << "the centre lets the sphere show through";
    EXPECT_EQ(qAlpha(ring.pixel(1, 1)), 0);
    // On the ring (radius 0.4 of the width) the colour is an opaque blue.
    QRgb onRing = ring.pixel(c + int(ring.width() * 0.4), c);
    // With a width of 256, c is 128 and 256 * 0.4 truncates to 102, so the sampled pixel is (230,
    // 128).
    EXPECT_EQ(qAlpha(onRing), 255);
    EXPECT_GT(qBlue(onRing), 200);
    EXPECT_LT(qRed(onRing), 100);
}

TEST(ResourceBundle, OnlyTheSceneTextIsCompressed) {
    const char* stored[] = {":/a.png",
                            ":/zorvik.ico",
                            ":/13_3840x2160_sbs.jpg",
                            ":/gltf/showroom2303.bin",
                            ":/gltf/venice1-env-2k.png",
                            ":/gltf/shadow-car-2.png"};
    for (const char* path : stored) {
        QResource r(path);
        // A path that does not resolve also reports NoCompression, so without this check a missing
        // file would pass the next one.
        ASSERT_TRUE(r.isValid()) << path;
        EXPECT_EQ(r.compressionAlgorithm(), QResource::NoCompression) << path;
    }
    QResource scene(":/gltf/showroom2303.gltf");
    ASSERT_TRUE(scene.isValid());
    EXPECT_EQ(scene.compressionAlgorithm(), QResource::ZlibCompression);
}

TEST(ResourceBundle, ShowroomReferencesOnlyBundledFiles) {
    QFile file(":/gltf/showroom2303.gltf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    QJsonObject gltf = QJsonDocument::fromJson(file.readAll(), &error).object();
    // Text that fails to parse yields an empty object, whose buffer loop would run zero times, so
    // the parse error is checked before the contents are used.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    for (const QJsonValue& buffer : gltf["buffers"].toArray()) {
        QFile bin(":/gltf/" + buffer["uri"].toString());
        ASSERT_TRUE(bin.exists()) << buffer["uri"].toString().toStdString();
        // The size on disk must equal the declared length exactly; an entry without byteLength
        // reads as 0 and fails for a non-empty file.
        EXPECT_EQ(bin.size(), buffer["byteLength"].toInteger());
    }
    const QJsonArray images = gltf["images"].toArray();
    // An empty list would let the loop below pass without checking anything.
    EXPECT_FALSE(images.isEmpty());
    for (const QJsonValue& image : images)
        EXPECT_TRUE(QFile::exists(":/gltf/" + image["uri"].toString()))
            << image["uri"].toString().toStdString();
}

} // namespace
