// The importer's fixtures drawn by the real Duoscope_Qt3D through --output,
// as a user would take a picture of them: each material feature shows in the
// pixels of its quad, and every format comes out as a picture of the model.
#include "support/command_line_cases.h"
#include "support/sampler_quads.h"
#include "support/window_capture.h"

#include <QColor>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using testing_support::ProgramRun;

constexpr int kProgramTimeoutMs = 240000;
const QString kFixtures = QStringLiteral(DUOSCOPE_IMPORT_FIXTURES_DIR);
const QSize kPictureSize(320, 180);

class ImportedModelRender : public testing::Test {
public:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
    }
    static void TearDownTestSuite() {
        s_pictures.clear();
        s_dir.reset();
    }

    // The left eye's picture of a fixture, taken once per run of the suite.
    static const QImage& picture(const QString& fixture) {
        auto it = s_pictures.find(fixture);
        if (it != s_pictures.end())
            return it->second;
        const QString output = s_dir->path() + "/" + QString(fixture).replace('/', '_') + ".png";
        const ProgramRun run = testing_support::runProgram(
            QStringLiteral(DUOSCOPE_QT3D_PROGRAM),
            {kFixtures + "/" + fixture, "--stereo-output", "left-eye", "--output", output, "--size",
             QStringLiteral("%1x%2").arg(kPictureSize.width()).arg(kPictureSize.height())},
            QProcessEnvironment::systemEnvironment(), kProgramTimeoutMs, /*echo=*/false);
        EXPECT_TRUE(run.finished) << fixture.toStdString();
        EXPECT_EQ(run.exitCode, 0) << fixture.toStdString() << ": " << run.err.toStdString();
        QImage image(output);
        EXPECT_EQ(image.size(), kPictureSize) << fixture.toStdString();
        return s_pictures.emplace(fixture, image.convertToFormat(QImage::Format_RGB32)).first->second;
    }

    // Where a unit quad at the origin lands: framed in the middle of the view.
    static QColor at(const QImage& image, double x, double y) {
        return image.pixelColor(int(x * image.width()), int(y * image.height()));
    }
    static QColor centre(const QImage& image) { return at(image, 0.5, 0.5); }

    static int distance(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }
    static int brightness(QColor c) { return c.red() + c.green() + c.blue(); }

    void TearDown() override {
        if (HasFailure())
            for (const auto& [name, image] : s_pictures)
                testing_support::saveForInspection(image,
                                                   "imported_" + QString(name).replace('/', '_') + ".png");
    }

private:
    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::map<QString, QImage> s_pictures;
};
std::unique_ptr<QTemporaryDir> ImportedModelRender::s_dir;
std::map<QString, QImage> ImportedModelRender::s_pictures;

// The quad of "BackFacing" turns its one side away: only the sky is left,
// the background every other picture is compared with.
const char* kSky = "gltf/feature_BackFacing.gltf";

TEST_F(ImportedModelRender, BaseColourAndASingleSideSeenFromBehind) {
    const QColor red = centre(picture("gltf/feature_BaseColor.gltf"));
    EXPECT_GT(red.red(), 2 * red.green()) << red.name().toStdString();
    EXPECT_GT(red.red(), 2 * red.blue()) << red.name().toStdString();
    // Seen from behind, a single-sided quad is not drawn: the sky is grey.
    const QColor sky = centre(picture(kSky));
    EXPECT_LT(std::abs(sky.red() - sky.green()), 25) << sky.name().toStdString();
    EXPECT_GT(distance(red, sky), 100);
}

TEST_F(ImportedModelRender, DoubleSidedQuadIsSeenFromBehind) {
    const QColor orange = centre(picture("gltf/feature_DoubleSided.gltf"));
    EXPECT_GT(orange.red(), orange.blue() + 80) << orange.name().toStdString();
    EXPECT_GT(distance(orange, centre(picture(kSky))), 100);
}

TEST_F(ImportedModelRender, TextureCellsShowWhereTheCoordinatesPutThem) {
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
    const bool topLeftYellow = at(image, 0.38, 0.32).green() > 150;
    const bool bottomLeftYellow = at(image, 0.38, 0.64).green() > 150;
    EXPECT_NE(topLeftYellow, bottomLeftYellow);
}

TEST_F(ImportedModelRender, NormalMapTiltsTheShadingOfEachHalf) {
    // The map tilts its halves apart; a plain white quad is lit evenly.
    const QImage& mapped = picture("gltf/feature_NormalMapped.gltf");
    const int left = brightness(at(mapped, 0.38, 0.5));
    const int right = brightness(at(mapped, 0.62, 0.5));
    EXPECT_GT(std::abs(left - right), 12) << left << " " << right;
    const QImage& plain = picture("gltf/feature_Unlit.gltf");
    EXPECT_LT(std::abs(brightness(at(plain, 0.38, 0.5)) - brightness(at(plain, 0.62, 0.5))), 6);
}

TEST_F(ImportedModelRender, EmissiveGlowsOnABlackBase) {
    const QColor glow = centre(picture("gltf/feature_Emissive.gltf"));
    EXPECT_GT(glow.green(), 200) << glow.name().toStdString();
    EXPECT_GT(glow.green(), glow.red() + 80) << glow.name().toStdString();
}

TEST_F(ImportedModelRender, AlphaMaskCutsAndAlphaBlendMixes) {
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
TEST_F(ImportedModelRender, EveryFormatComesOutAsAPictureOfTheModel) {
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
        // The row of quads is long and thin: a fiftieth of the picture at least.
        EXPECT_GT(differing, image.width() * image.height() / 4 / 50);
    }
}

// Three quads over one picture, each with its own wrap mode, and a picture of
// two pixels magnified with nearest and with linear filtering: each quad shows
// the colours its sampler gives.
TEST_F(ImportedModelRender, EachTextureIsReadWithTheSamplerItsFileNames) {
    testing_support::expectEachSamplerShows(picture("gltf/samplers_wrap.gltf"),
                                            picture("gltf/samplers_filter.gltf"));
}

} // namespace
