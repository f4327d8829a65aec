// The importer's fixtures drawn by the real Duoscope_Vulkan through --output,
// as a user would take a picture of them: each material feature shows in the
// pixels of its quad, every format comes out as a picture of the model, the
// showroom's sky and light come from the scene folder's maps when they are
// there, and the same model looks the same in Duoscope_Qt3D.
#include "support/command_line_cases.h"
#include "support/sampler_quads.h"
#include "support/window_capture.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace {

using testing_support::ProgramRun;

constexpr int kProgramTimeoutMs = 240000;
const QString kFixtures = QStringLiteral(DUOSCOPE_IMPORT_FIXTURES_DIR);
const QSize kPictureSize(320, 180);

struct Picture {
    ProgramRun run;
    QImage image;
};

// The left eye's picture of `fixture` taken by `program`, in `dir`.
Picture takePicture(const QString& program, const QString& fixture, const QString& dir,
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                    const QString& stereoOutput = QStringLiteral("left-eye")) {
    const QString output = dir + "/" + QString(fixture).replace('/', '_') + "_" + stereoOutput + ".png";
    QFile::remove(output);
    Picture picture;
    picture.run = testing_support::runProgram(
        program,
        {kFixtures + "/" + fixture, "--stereo-output", stereoOutput, "--output", output, "--size",
         QStringLiteral("%1x%2").arg(kPictureSize.width()).arg(kPictureSize.height())},
        environment, kProgramTimeoutMs, /*echo=*/true);
    picture.image = QImage(output).convertToFormat(QImage::Format_RGB32);
    return picture;
}

QColor at(const QImage& image, double x, double y) {
    return image.pixelColor(int(x * image.width()), int(y * image.height()));
}
QColor centre(const QImage& image) {
    return at(image, 0.5, 0.5);
}
int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
int brightness(QColor c) {
    return c.red() + c.green() + c.blue();
}

// The mean colour over a box given in shares of the picture.
QColor meanOver(const QImage& image, double x0, double y0, double x1, double y1) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = int(y0 * image.height()); y < int(y1 * image.height()); ++y)
        for (int x = int(x0 * image.width()); x < int(x1 * image.width()); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class VulkanImportedModelRender : public testing::Test {
public:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
    }
    static void TearDownTestSuite() {
        s_pictures.clear();
        s_dir.reset();
    }

    // Taken once per run of the suite, with the scene folder the program came with.
    static const QImage& picture(const QString& fixture) {
        auto it = s_pictures.find(fixture);
        if (it != s_pictures.end())
            return it->second;
        const Picture taken = takePicture(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), fixture, s_dir->path());
        EXPECT_TRUE(taken.run.finished) << fixture.toStdString();
        EXPECT_EQ(taken.run.exitCode, 0) << fixture.toStdString() << ": " << taken.run.err.toStdString();
        EXPECT_EQ(taken.image.size(), kPictureSize) << fixture.toStdString();
        return s_pictures.emplace(fixture, taken.image).first->second;
    }
    static QString dir() { return s_dir->path(); }

    void TearDown() override {
        if (HasFailure())
            for (const auto& [name, image] : s_pictures)
                testing_support::saveForInspection(image, "vulkan_imported_" +
                                                              QString(name).replace('/', '_') + ".png");
    }

private:
    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::map<QString, QImage> s_pictures;
};
std::unique_ptr<QTemporaryDir> VulkanImportedModelRender::s_dir;
std::map<QString, QImage> VulkanImportedModelRender::s_pictures;

// The quad of "BackFacing" turns its one side away: only the sky is left,
// the background every other picture is compared with.
const char* kSky = "gltf/feature_BackFacing.gltf";

TEST_F(VulkanImportedModelRender, BaseColourAndASingleSideSeenFromBehind) {
    const QColor red = centre(picture("gltf/feature_BaseColor.gltf"));
    EXPECT_GT(red.red(), 2 * red.green()) << red.name().toStdString();
    EXPECT_GT(red.red(), 2 * red.blue()) << red.name().toStdString();
    // Seen from behind, a single-sided quad is not drawn: the sky is grey.
    const QImage& sky = picture(kSky);
    EXPECT_LT(std::abs(centre(sky).red() - centre(sky).green()), 25) << centre(sky).name().toStdString();
    EXPECT_GT(distance(red, centre(sky)), 100);
    // The sky fills the view: no pixel is left at the black the pass clears to.
    int black = 0;
    for (int y = 0; y < sky.height(); y += 3)
        for (int x = 0; x < sky.width(); x += 3)
            black += brightness(sky.pixelColor(x, y)) < 30;
    EXPECT_EQ(black, 0);
}

// Both eyes, side by side: the sky fills each half, the quad stands in the
// middle of each, and what they show is the same but for the parallax.
TEST_F(VulkanImportedModelRender, TheSkyIsBehindTheModelInBothEyes) {
    const Picture both = takePicture(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), "gltf/feature_BaseColor.gltf",
                                     dir(), QProcessEnvironment::systemEnvironment(), "side-by-side");
    ASSERT_EQ(both.run.exitCode, 0) << both.run.err.toStdString();
    // The sky alone, side by side: it is drawn by direction, so away from the
    // quad each eye shows it as the picture without the quad does.
    const Picture skyOnly = takePicture(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), kSky, dir(),
                                        QProcessEnvironment::systemEnvironment(), "side-by-side");
    ASSERT_EQ(skyOnly.run.exitCode, 0) << skyOnly.run.err.toStdString();
    for (const double x : {0.02, 0.48, 0.52, 0.98})
        for (const double y : {0.1, 0.5, 0.9})
            EXPECT_LT(distance(at(both.image, x, y), at(skyOnly.image, x, y)), 12) << x << " " << y;
    // And the sky is not one flat colour the clear could also give: the
    // environment brightens towards its horizon.
    EXPECT_GT(distance(at(skyOnly.image, 0.25, 0.02), at(skyOnly.image, 0.25, 0.98)), 0);
    for (const double x : {0.25, 0.75})
        EXPECT_GT(at(both.image, x, 0.5).red(), 2 * at(both.image, x, 0.5).green()) << x;
    if (HasFailure())
        testing_support::saveForInspection(both.image, "vulkan_imported_both_eyes.png");
}

TEST_F(VulkanImportedModelRender, DoubleSidedQuadIsSeenFromBehind) {
    const QColor orange = centre(picture("gltf/feature_DoubleSided.gltf"));
    EXPECT_GT(orange.red(), orange.blue() + 80) << orange.name().toStdString();
    EXPECT_GT(distance(orange, centre(picture(kSky))), 100);
}

TEST_F(VulkanImportedModelRender, TextureCellsShowWhereTheCoordinatesPutThem) {
    const QImage& image = picture("gltf/feature_Textured.gltf");
    // The checker's four cells, sampled at the middles of the quad's quarters.
    int yellow = 0, blue = 0;
    for (double x : {0.38, 0.62})
        for (double y : {0.32, 0.64}) {
            const QColor c = at(image, x, y);
            yellow += c.red() > 150 && c.green() > 150 && c.blue() < 100;
            blue += c.blue() > 150 && c.red() < 100;
        }
    EXPECT_EQ(yellow, 2);
    EXPECT_EQ(blue, 2);
    // Rows from the top: the top row's yellow cell and the bottom row's share no column.
    EXPECT_NE(at(image, 0.38, 0.32).green() > 150, at(image, 0.38, 0.64).green() > 150);
    // The transformed texture reads the second coordinate set, scaled and
    // turned: its cells fall elsewhere than the plain texture's.
    const QImage& transformed = picture("gltf/feature_Transformed.gltf");
    int differing = 0;
    for (double x : {0.38, 0.45, 0.55, 0.62})
        for (double y : {0.32, 0.45, 0.55, 0.64})
            differing += distance(at(image, x, y), at(transformed, x, y)) > 120;
    EXPECT_GE(differing, 4);
}

TEST_F(VulkanImportedModelRender, NormalMapTiltsTheShadingOfEachHalf) {
    // The map tilts its halves apart; a plain white quad is lit evenly.
    const QImage& mapped = picture("gltf/feature_NormalMapped.gltf");
    const int left = brightness(at(mapped, 0.38, 0.5));
    const int right = brightness(at(mapped, 0.62, 0.5));
    EXPECT_GT(std::abs(left - right), 12) << left << " " << right;
    const QImage& plain = picture("gltf/feature_Unlit.gltf");
    EXPECT_LT(std::abs(brightness(at(plain, 0.38, 0.5)) - brightness(at(plain, 0.62, 0.5))), 6);
}

TEST_F(VulkanImportedModelRender, EmissiveGlowsOnABlackBaseAndUnlitKeepsItsColour) {
    const QColor glow = centre(picture("gltf/feature_Emissive.gltf"));
    EXPECT_GT(glow.green(), 200) << glow.name().toStdString();
    EXPECT_GT(glow.green(), glow.red() + 80) << glow.name().toStdString();
    // Unlit: the base colour (0.2, 0.7, 0.7) as it stands, shown for the display.
    const QColor unlit = centre(picture("gltf/feature_Unlit.gltf"));
    const QColor expected(int(std::pow(0.2, 1 / 2.2) * 255), int(std::pow(0.7, 1 / 2.2) * 255),
                          int(std::pow(0.7, 1 / 2.2) * 255));
    EXPECT_LT(distance(unlit, expected), 12) << unlit.name().toStdString();
}

TEST_F(VulkanImportedModelRender, AlphaMaskCutsAndAlphaBlendMixes) {
    // Opaque top half, cut-away bottom half, through which the sky shows.
    const QImage& masked = picture("gltf/feature_AlphaMask.gltf");
    const QImage& sky = picture(kSky);
    EXPECT_GT(distance(at(masked, 0.5, 0.35), at(sky, 0.5, 0.35)), 60);
    EXPECT_LT(distance(at(masked, 0.5, 0.62), at(sky, 0.5, 0.62)), 20);
    // Half-transparent blue before an opaque red quad: some of each.
    const QColor mixed = centre(picture("gltf/feature_AlphaBlend.gltf"));
    EXPECT_GT(mixed.red(), 90) << mixed.name().toStdString();
    EXPECT_GT(mixed.blue(), 90) << mixed.name().toStdString();
    EXPECT_LT(mixed.green(), std::min(mixed.red(), mixed.blue())) << mixed.name().toStdString();
}

// Every format: a picture, and in it a model where the sky-only picture has none.
TEST_F(VulkanImportedModelRender, EveryFormatComesOutAsAPictureOfTheModel) {
    const QImage& sky = picture(kSky);
    for (const char* fixture : {"gltf/materials.gltf", "glb/materials.glb", "obj/textured.obj",
                                "fbx/quads.fbx", "ply/quad.ply", "stl/quad.stl"}) {
        SCOPED_TRACE(fixture);
        const QImage& image = picture(fixture);
        ASSERT_EQ(image.size(), sky.size());
        int differing = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                differing += distance(image.pixelColor(x, y), sky.pixelColor(x, y)) > 40;
        // The row of quads is long and thin, some of them grey as the sky
        // under the flat ambient: a hundredth of the picture at least.
        EXPECT_GT(differing, image.width() * image.height() / 4 / 100);
    }
    // The OBJ's material library: a red quad and a checker-textured one.
    const QImage& obj = picture("obj/textured.obj");
    int red = 0, blue = 0;
    for (int y = 0; y < obj.height(); ++y)
        for (int x = 0; x < obj.width(); ++x) {
            const QColor c = obj.pixelColor(x, y);
            red += c.red() > 150 && c.red() > c.green() + 80 && c.red() > c.blue() + 80;
            blue += c.blue() > 150 && c.red() < 100;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 50);
}

// The metal-rough fixture (a white metal, roughness from its texture, half
// occluded) beside copies of it without its occlusion texture and without
// its metal-rough texture: each texture changes the picture the way its
// role says.
TEST_F(VulkanImportedModelRender, OcclusionDarkensAndTheMetalRoughTextureSetsTheRoughness) {
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const QDir fixtures(kFixtures + "/gltf");
    for (const QString& file : fixtures.entryList({"*.png", "*.bin"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(fixtures.filePath(file), copy.filePath(file)));
    QFile source(fixtures.filePath("feature_MetalRough.gltf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString document = QString::fromUtf8(source.readAll());
    const QRegularExpression occlusion(R"(,\s*"occlusionTexture":\{[^}]*\})");
    const QRegularExpression metalRough(R"(,\s*"metallicRoughnessTexture":\{[^}]*\})");
    ASSERT_TRUE(document.contains(occlusion));
    ASSERT_TRUE(document.contains(metalRough));
    const auto write = [&](const QString& name, QString text) {
        EXPECT_TRUE(writeFile(copy.filePath(name), text.toUtf8()));
    };
    write("whole.gltf", document);
    write("unoccluded.gltf", QString(document).remove(occlusion));
    write("rough.gltf", QString(document).remove(metalRough));

    // The fixtures' folder is the copy's here.
    const auto take = [&](const char* name) {
        const QString output = copy.filePath(QString(name) + ".png");
        const ProgramRun run = testing_support::runProgram(
            QStringLiteral(DUOSCOPE_VULKAN_PROGRAM),
            {copy.filePath(name), "--stereo-output", "left-eye", "--output", output, "--size", "320x180"},
            QProcessEnvironment::systemEnvironment(), kProgramTimeoutMs, /*echo=*/true);
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err.toStdString();
        return QImage(output).convertToFormat(QImage::Format_RGB32);
    };
    const QImage whole = take("whole.gltf");
    const QImage unoccluded = take("unoccluded.gltf");
    const QImage rough = take("rough.gltf");
    ASSERT_FALSE(whole.isNull());
    ASSERT_FALSE(unoccluded.isNull());
    ASSERT_FALSE(rough.isNull());
    // Occlusion takes from the ambient light only: darker, never brighter.
    const QColor occluded = meanOver(whole, 0.42, 0.4, 0.58, 0.6);
    const QColor open = meanOver(unoccluded, 0.42, 0.4, 0.58, 0.6);
    EXPECT_GT(brightness(open), brightness(occluded) + 15)
        << open.name().toStdString() << " " << occluded.name().toStdString();
    // Roughness 0.3 from the texture against 1 without it: the lamps' highlights differ.
    const QColor shiny = meanOver(unoccluded, 0.42, 0.4, 0.58, 0.6);
    const QColor dull = meanOver(rough, 0.42, 0.4, 0.58, 0.6);
    EXPECT_GT(std::abs(brightness(shiny) - brightness(dull)), 15)
        << shiny.name().toStdString() << " " << dull.name().toStdString();
}

// --- The environment's maps in the scene folder.

uint16_t half(float value) {
    // Positive, normal values only: what the maps below hold.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const int exponent = int((bits >> 23) & 0xff) - 127 + 15;
    if (value <= 0.0f || exponent <= 0)
        return 0;
    return uint16_t((exponent << 10) | ((bits >> 13) & 0x3ff));
}

// A DDS file of one colour, `channels` half floats per texel (4: RGBA16F,
// 2: RG16F), with `levels` mip levels.
QByteArray solidDds(int width, int height, int levels, std::vector<float> texel) {
    QByteArray file("DDS ");
    const auto word = [&file](uint32_t value) { file.append(reinterpret_cast<const char*>(&value), 4); };
    word(124);
    word(0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    word(uint32_t(height));
    word(uint32_t(width));
    word(0);
    word(0);
    word(uint32_t(levels));
    for (int i = 0; i < 11; ++i)
        word(0);
    word(32);
    word(0x4);
    file.append("DX10", 4);
    for (int i = 0; i < 5; ++i)
        word(0);
    word(0x1000 | 0x8 | 0x400000);
    for (int i = 0; i < 4; ++i)
        word(0);
    word(texel.size() == 4 ? 10 : 34); // DXGI R16G16B16A16_FLOAT or R16G16_FLOAT
    word(3);
    word(0);
    word(1);
    word(0);
    for (int level = 0; level < levels; ++level) {
        const int texels = std::max(1, width >> level) * std::max(1, height >> level);
        for (int i = 0; i < texels; ++i)
            for (const float channel : texel) {
                const uint16_t bits = half(channel);
                file.append(reinterpret_cast<const char*>(&bits), 2);
            }
    }
    return file;
}

QColor displayed(float r, float g, float b) {
    return QColor(int(std::pow(r, 1 / 2.2) * 255), int(std::pow(g, 1 / 2.2) * 255),
                  int(std::pow(b, 1 / 2.2) * 255));
}

TEST_F(VulkanImportedModelRender, TheSkyAndTheAmbientLightComeFromTheEnvironmentMaps) {
    // A green sky of one radiance in every level, a dim blue irradiance, and a
    // table that reflects nothing: the sky is that green, and an unlit-by-
    // lamps surface turned from every light shows the blue.
    QTemporaryDir scene;
    ASSERT_TRUE(scene.isValid());
    ASSERT_TRUE(
        writeFile(scene.filePath("environment_specular.dds"), solidDds(512, 256, 6, {0.1f, 0.5f, 0.2f, 1})));
    ASSERT_TRUE(
        writeFile(scene.filePath("environment_irradiance.dds"), solidDds(64, 32, 1, {0.2f, 0.2f, 0.9f, 1})));
    ASSERT_TRUE(writeFile(scene.filePath("environment_brdf.dds"), solidDds(128, 128, 1, {0.0f, 0.0f})));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DUOSCOPE_SCENE_DIR", scene.path());

    const Picture sky = takePicture(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), kSky, dir(), environment);
    ASSERT_EQ(sky.run.exitCode, 0) << sky.run.err.toStdString();
    const QColor green = displayed(0.1f, 0.5f, 0.2f);
    for (const double x : {0.05, 0.5, 0.95})
        for (const double y : {0.05, 0.5, 0.95})
            EXPECT_LT(distance(at(sky.image, x, y), green), 12) << at(sky.image, x, y).name().toStdString();

    // The same quad lit by the maps is bluer than with the flat ambient.
    const Picture lit = takePicture(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), "gltf/feature_NormalMapped.gltf",
                                    dir(), environment);
    ASSERT_EQ(lit.run.exitCode, 0) << lit.run.err.toStdString();
    const QColor withMaps = centre(lit.image);
    const QColor flat = centre(picture("gltf/feature_NormalMapped.gltf"));
    EXPECT_GT(withMaps.blue() - withMaps.red(), flat.blue() - flat.red() + 20)
        << withMaps.name().toStdString() << " " << flat.name().toStdString();
    if (HasFailure()) {
        testing_support::saveForInspection(sky.image, "vulkan_environment_sky.png");
        testing_support::saveForInspection(lit.image, "vulkan_environment_lit.png");
    }
}

TEST_F(VulkanImportedModelRender, ABrokenEnvironmentMapLeavesTheFlatAmbient) {
    QTemporaryDir scene;
    ASSERT_TRUE(scene.isValid());
    ASSERT_TRUE(
        writeFile(scene.filePath("environment_specular.dds"), solidDds(512, 256, 6, {0.1f, 0.5f, 0.2f, 1})));
    ASSERT_TRUE(writeFile(scene.filePath("environment_irradiance.dds"), QByteArray("DDS broken")));
    ASSERT_TRUE(writeFile(scene.filePath("environment_brdf.dds"), solidDds(128, 128, 1, {0.0f, 0.0f})));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DUOSCOPE_SCENE_DIR", scene.path());
    const Picture taken = takePicture(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), "gltf/feature_BaseColor.gltf",
                                      dir(), environment);
    ASSERT_EQ(taken.run.exitCode, 0) << taken.run.err.toStdString();
    EXPECT_TRUE(taken.run.err.contains("No image-based light")) << taken.run.err.toStdString();
    // The picture is the one the program draws from a scene folder without any maps.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    environment.insert("DUOSCOPE_SCENE_DIR", empty.path());
    const Picture without = takePicture(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), "gltf/feature_BaseColor.gltf",
                                        empty.path(), environment);
    ASSERT_EQ(without.run.exitCode, 0) << without.run.err.toStdString();
    EXPECT_LT(distance(centre(taken.image), centre(without.image)), 6);
    EXPECT_LT(distance(at(taken.image, 0.05, 0.5), at(without.image, 0.05, 0.5)), 6);
    // And the maps the program came with do change it.
    EXPECT_GT(distance(at(picture("gltf/feature_BaseColor.gltf"), 0.05, 0.5), at(without.image, 0.05, 0.5)), 6);
}

// --- Both programs.

// The same fixture in both programs, at the same size and framed by each
// program's own rule (the engine's lens has a wider field of view, so its
// quad is smaller), compared by the mean colour of boxes inside the quad in
// both pictures. Both shade in
// linear light and show the result with the same display curve; lighting
// differs (each program keeps its own lights and environment), so lit
// surfaces are compared by hue, and surfaces whose colour no light changes
// (unlit, emissive on black) by value. 24 of 765 levels is a little over
// what the two programs' different sRGB decoding (exact curve here, a 2.2
// power there) and the multisampled edges leave.
TEST_F(VulkanImportedModelRender, TheSameModelLooksTheSameInBothPrograms) {
    for (const char* fixture : {"gltf/feature_Unlit.gltf", "gltf/feature_Emissive.gltf",
                                "gltf/feature_BaseColor.gltf", "gltf/feature_Textured.gltf"}) {
        SCOPED_TRACE(fixture);
        const QImage& vulkan = picture(fixture);
        const Picture qt3d = takePicture(QStringLiteral(DUOSCOPE_QT3D_PROGRAM), fixture, dir());
        ASSERT_EQ(qt3d.run.exitCode, 0) << qt3d.run.err.toStdString();
        ASSERT_EQ(qt3d.image.size(), vulkan.size());
        const bool lit = std::strstr(fixture, "BaseColor") || std::strstr(fixture, "Textured");
        // The quad's middle, and for the checker each of its quarters.
        for (const auto& [x0, y0] : {std::pair{0.44, 0.42}, std::pair{0.36, 0.3}, std::pair{0.58, 0.6}}) {
            const QColor a = meanOver(vulkan, x0, y0, x0 + 0.06, y0 + 0.08);
            const QColor b = meanOver(qt3d.image, x0, y0, x0 + 0.06, y0 + 0.08);
            if (lit) {
                EXPECT_LT(std::abs(a.hue() - b.hue()), 12)
                    << a.name().toStdString() << " " << b.name().toStdString();
            } else {
                EXPECT_LT(distance(a, b), 24) << a.name().toStdString() << " " << b.name().toStdString();
            }
        }
        if (HasFailure())
            testing_support::saveForInspection(qt3d.image, "qt3d_imported_" +
                                                               QString(fixture).replace('/', '_') + ".png");
    }
}

// Three quads over one picture, each with its own wrap mode, and a picture of
// two pixels magnified with nearest and with linear filtering: each quad shows
// the colours its sampler gives.
TEST_F(VulkanImportedModelRender, EachTextureIsReadWithTheSamplerItsFileNames) {
    testing_support::expectEachSamplerShows(picture("gltf/samplers_wrap.gltf"),
                                            picture("gltf/samplers_filter.gltf"));
}

} // namespace
