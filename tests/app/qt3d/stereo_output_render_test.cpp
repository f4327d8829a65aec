// What the window really shows: each eye's image where that eye sees it.
#include "common/stereo_camera.h"
#include "common/stereo_output.h"
#include "stereo_image_material.h"
#include "stereo_image_mesh.h"
#include "stereo_view_fixture.h"
#include "support/qt_input.h"
#include "support/window_capture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <Qt3DCore/QEntity>
#include <Qt3DRender/QLayer>
#include <cmath>
#include <gtest/gtest.h>

using qt3d_testing::brightCentroidX;
using qt3d_testing::predictedParallaxPixels;
using qt3d_testing::setUpConvergingCamera;
using qt3d_testing::StereoView;
using testing_support::colorNear;

namespace {

// The expectations below are worked out for this size: the cropped photograph needs an eye of
// aspect 2, and the floating window test samples literal columns up to 800 in row 200.
constexpr QSize kWindowSize(800, 400);

// Gives the colour as #rrggbb, so a failed probe prints a readable value next to the expected one.
std::string describe(QColor c) {
    return c.name().toStdString();
}

// `depth` is compared with the test's focus distance of 10. `name` becomes the test's suffix, so
// it must be unique and valid in a gtest name.
struct ParallaxCase {
    float depth;
    const char* name;
};

class SceneParallax : public testing::TestWithParam<ParallaxCase> {};

} // namespace

// Compares the horizontal offset between the square's two images with the value computed from the
// camera. The difference is signed, left minus right, so exchanged eyes fail the off-plane cases
// even when the distance is right.
TEST_P(SceneParallax, SideBySideHalvesAreOffsetAsDisparityAndFocusPredict) {
    const float disparity = 1.0f;
    const float focus = 10.0f;
    const float depth = GetParam().depth;
    all::StereoCamera camera;
    setUpConvergingCamera(camera, kWindowSize, disparity, focus);

    StereoView view(kWindowSize, StereoOutput::SideBySide);
    view.pushCamera(camera);
    // The size grows with the depth (1 at 5, 2 at 10, 4 at 20), which keeps the square about
    // equally large on screen and its centroid equally well measured in all three cases.
    view.addSquare(QVector3D(0, 0, depth), 0.2f * depth, Qt::white);

    const int half = kWindowSize.width() / 2;
    // A negative centroid means nothing bright was found in that range of columns, so both halves
    // have to contain the square before the picture is measured.
    const auto bothHalvesShowIt = [half](const QImage& image) {
        return brightCentroidX(image, 0, half) >= 0 && brightCentroidX(image, half, 2 * half) >= 0;
    };
    const QImage image = view.grabWhen(bothHalvesShowIt);
    // Stops here if the grabbed image does not meet the condition; the centroids below would
    // otherwise be negative markers rather than positions.
    ASSERT_TRUE(bothHalvesShowIt(image)) << "the square is missing from one half";

    // Each eye's frame is squeezed into its half.
    const double predicted = predictedParallaxPixels(camera, depth, half);
    const double left = brightCentroidX(image, 0, half);
    // The centroid is a column of the whole window. Subtracting 400 turns it into a position
    // within the right eye's own half, comparable with `left`: column 580 becomes 180.
    const double right = brightCentroidX(image, half, 2 * half) - half;
    EXPECT_NEAR(left - right, predicted, 1.5) << "left centre " << left << ", right centre " << right;
}

// With the focus at 10 the depths 5, 10 and 20 lie before, on and behind the focus plane, so the
// offset is tested on both sides of zero as well as at zero.
INSTANTIATE_TEST_SUITE_P(Depths, SceneParallax,
                         testing::Values(ParallaxCase{5.0f, "Nearer"}, ParallaxCase{10.0f, "OnFocusPlane"},
                                         ParallaxCase{20.0f, "Farther"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A side-by-side picture of 240 x 100: each half is 120 x 100 (aspect 1.2),
// split into a top colour (rows 0-29) and a bottom colour (rows 30-99).
struct TestPicture {
    // Each name gives the half and the band, and this order is the one that brace initialisation
    // in the tests relies on.
    QColor leftTop, leftBottom, rightTop, rightBottom;
};

// The file lives in `dir`, which deletes its contents when destroyed. Callers declare the
// directory before the view, so it outlives the view that loads the picture.
QString writePicture(const QTemporaryDir& dir, const TestPicture& colors) {
    QImage image(240, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 120, 30, colors.leftTop);
    painter.fillRect(0, 30, 120, 70, colors.leftBottom);
    painter.fillRect(120, 0, 120, 30, colors.rightTop);
    painter.fillRect(120, 30, 120, 70, colors.rightBottom);
    painter.end();
    // PNG is lossless, so the colours read back are exactly those painted. The name is fixed: a
    // second call with the same directory replaces the first picture.
    const QString path = dir.filePath(QStringLiteral("sbs.png"));
    image.save(path);
    return path;
}

// The photograph as the viewer shows it: one material, a mesh per side, the
// renderer's layers, both meshes kept at the window's and the picture's size.
void addPhotograph(StereoView& view, const QString& path) {
    // Both entities share this one material, so the picture is loaded through a single object and
    // its texture size serves both meshes.
    auto* material = new StereoImageMaterial(QUrl::fromLocalFile(path), view.root);
    StereoImageMesh* meshes[2];
    for (auto side : {StereoImageMesh::Side::Left, StereoImageMesh::Side::Right}) {
        const bool left = side == StereoImageMesh::Side::Left;
        auto* entity = new Qt3DCore::QEntity(view.root);
        // Created without a parent; adding it to the entity below makes the entity its owner.
        auto* mesh = new StereoImageMesh(side);
        meshes[left ? 0 : 1] = mesh;
        entity->addComponent(mesh);
        entity->addComponent(material);
        // The side's own layer assigns this entity to one eye, while the layer added next is
        // common to both sides.
        entity->addComponent(left ? view.renderer->leftImageLayer() : view.renderer->rightImageLayer());
        entity->addComponent(view.renderer->stereoImageLayer());
    }
    // `meshes` is captured by value, a copy of the two pointers, since the local array is gone
    // once this function returns. `view` is captured by reference and has to live as long as the
    // material can emit its signal.
    const auto resize = [&view, material, meshes] {
        for (StereoImageMesh* mesh : meshes) {
            mesh->setViewportSize(QVector2D(float(view.window.width()), float(view.window.height())));
            mesh->setImageSize(material->textureSize());
        }
    };
    // The picture's size may become known only after loading, so the meshes are sized again when
    // it changes. The material is also the context object, which ends the connection with it.
    QObject::connect(material, &StereoImageMaterial::textureSizeChanged, material, resize);
    // Gives the meshes the window's size at once, without waiting for the signal, and covers a
    // picture whose size is already known.
    resize();
    view.renderer->setMode(QStereoForwardRenderer::Mode::StereoImage);
}

// Takes fractions of the image with the origin at the top left, so probes do not depend on the
// grab's size: 0.25 of 800 is column 200. Both fractions must stay below 1, as 1.0 would be one
// past the last pixel.
QColor pixel(const QImage& image, double fx, double fy) {
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

} // namespace

// Four different colours make a wrong half, a vertical flip and a wrong crop each show up as a
// wrong colour at some probe.
TEST(StereoImageOutput, EachHalfOfTheWindowShowsItsHalfOfThePictureCropped) {
    QTemporaryDir dir;
    const TestPicture colors{Qt::red, Qt::green, Qt::blue, Qt::white};
    StereoView view(kWindowSize, StereoOutput::SideBySide);
    addPhotograph(view, writePicture(dir, colors));

    // Each eye is 800 x 400 (aspect 2) and a picture half is 1.2 wide: the
    // half fills the width and v is cropped to 0.2..0.8. The colour border at
    // row 30 (v 0.3) then sits 1/6 down the view instead of 3/10.
    const auto ready = [&](const QImage& image) {
        return colorNear(pixel(image, 0.25, 0.5), colors.leftBottom);
    };
    const QImage image = view.grabWhen(ready);
    // The border lies at about row 67 of 400. Height 0.22 is row 88, below it, but an uncropped
    // picture would have its border at row 120 and still show the top colour there. The probes at
    // x 0.02 and 0.98 check that the width is filled, those at 0.48 and 0.52 that the halves meet
    // without bleeding.
    const struct {
        double x, y;
        QColor expected;
    } probes[] = {
        {0.25, 0.08, colors.leftTop},    {0.25, 0.22, colors.leftBottom},  {0.25, 0.9, colors.leftBottom},
        {0.75, 0.08, colors.rightTop},   {0.75, 0.22, colors.rightBottom}, {0.75, 0.9, colors.rightBottom},
        {0.02, 0.08, colors.leftTop},    {0.48, 0.9, colors.leftBottom},   {0.52, 0.08, colors.rightTop},
        {0.98, 0.9, colors.rightBottom},
    };
    for (const auto& probe : probes)
        EXPECT_TRUE(colorNear(pixel(image, probe.x, probe.y), probe.expected))
            << "at (" << probe.x << ", " << probe.y << "): " << describe(pixel(image, probe.x, probe.y))
            << ", expected " << describe(probe.expected);
    testing_support::saveForInspection(image, QStringLiteral("qt3d_output_side-by-side.png"));
}

namespace {

// `name` serves both as test suffix and as part of the saved picture's file name. `eyesSwapped`
// comes last with a default so that the unswapped cases can omit it.
struct ComposedCase {
    StereoOutput output;
    QColor expected;
    const char* name;
    bool eyesSwapped = false;
};

// Left eye (200, 100, 50), right eye (40, 80, 240): the anaglyph takes red and
// green from the left eye and blue = 0.15*40 + 0.15*80 + 0.7*240 = 186.
const QColor kLeftEye(200, 100, 50);
// The eyes differ by 160, 20 and 190 in red, green and blue, all well beyond the tolerance of 3
// used below, so a channel taken from the wrong eye is noticed.
const QColor kRightEye(40, 80, 240);

// A photograph whose halves are kLeftEye and kRightEye: every pixel of an eye's
// image is that eye's colour, so the output shows where each eye went.
void showEyeColours(StereoView& view, const QTemporaryDir& dir, bool eyesSwapped) {
    // Top and bottom get the same colour within a half, so cropping the picture cannot change what
    // an eye shows.
    addPhotograph(view, writePicture(dir, {kLeftEye, kLeftEye, kRightEye, kRightEye}));
    view.renderer->setEyesSwapped(eyesSwapped);
}

// The expected colour comes from `duboisAnaglyph`, so these cases check that the window agrees
// with that function, not that its coefficients are right. Argument order matters: the swapped
// case passes the eyes exchanged.
QColor dubois(QColor left, QColor right) {
    const auto [r, g, b] =
        duboisAnaglyph({left.red(), left.green(), left.blue()}, {right.red(), right.green(), right.blue()});
    return QColor(r, g, b);
}

class ComposedOutput : public testing::TestWithParam<ComposedCase> {};

} // namespace

// Since each eye is one flat colour, a composed output must be one flat colour too, and the same
// value is expected at all fifteen probes.
TEST_P(ComposedOutput, EveryPixelMixesTheEyesAsTheOutputSays) {
    QTemporaryDir dir;
    StereoView view(kWindowSize, GetParam().output);
    showEyeColours(view, dir, GetParam().eyesSwapped);

    const QColor expected = GetParam().expected;
    const auto ready = [&](const QImage& image) { return colorNear(pixel(image, 0.5, 0.5), expected, 3); };
    const QImage image = view.grabWhen(ready);
    // The columns lie in both halves and near both edges, so an output that splits the window or
    // leaves a margin fails even if its centre is right.
    for (double x : {0.05, 0.3, 0.5, 0.7, 0.95})
        for (double y : {0.1, 0.5, 0.9})
            EXPECT_TRUE(colorNear(pixel(image, x, y), expected, 3))
                << "at (" << x << ", " << y << "): " << describe(pixel(image, x, y)) << ", expected "
                << describe(expected);
    testing_support::saveForInspection(image, QStringLiteral("qt3d_output_%1.png").arg(GetParam().name));
}

// A swapped case expects what the unswapped output gives for exchanged eyes: `LeftEye` then shows
// (40, 80, 240).
INSTANTIATE_TEST_SUITE_P(
    Outputs, ComposedOutput,
    testing::Values(ComposedCase{StereoOutput::Anaglyph, QColor(200, 100, 186), "anaglyph"},
                    ComposedCase{StereoOutput::LeftEye, kLeftEye, "left_eye"},
                    ComposedCase{StereoOutput::RightEye, kRightEye, "right_eye"},
                    ComposedCase{StereoOutput::AnaglyphDubois, dubois(kLeftEye, kRightEye),
                                 "anaglyph_dubois"},
                    // Swapped eyes reach every output through the eye targets.
                    ComposedCase{StereoOutput::LeftEye, kRightEye, "left_eye_swapped", true},
                    ComposedCase{StereoOutput::RightEye, kLeftEye, "right_eye_swapped", true},
                    ComposedCase{StereoOutput::AnaglyphDubois, dubois(kRightEye, kLeftEye),
                                 "anaglyph_dubois_swapped", true},
                    // Red and green of (40, 80, 240), blue 0.15*200 + 0.15*100 + 0.7*50 = 80.
                    ComposedCase{StereoOutput::Anaglyph, QColor(40, 80, 80), "anaglyph_swapped", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards the scene's path against a vertical flip. The square's depth equals the focus distance,
// so it has no parallax and appears in the middle column of each half, at 0.25 and 0.75 of the
// window.
TEST(SceneOutput, WhatIsAboveTheLineOfSightIsShownAtTheTopOfBothHalves) {
    all::StereoCamera camera;
    setUpConvergingCamera(camera, kWindowSize, 0.06f, 10.0f);
    StereoView view(kWindowSize, StereoOutput::SideBySide);
    view.pushCamera(camera);
    view.addSquare(QVector3D(0, 2, 10), 1.0f, Qt::white);

    const auto topHasIt = [](const QImage& image) {
        return colorNear(pixel(image, 0.25, 0.25), Qt::white) &&
               colorNear(pixel(image, 0.75, 0.25), Qt::white);
    };
    const QImage image = view.grabWhen(topHasIt);
    EXPECT_TRUE(topHasIt(image)) << describe(pixel(image, 0.25, 0.25)) << " "
                                 << describe(pixel(image, 0.75, 0.25));
    // These points mirror the two above about the middle row; an upside-down image would have the
    // square here.
    EXPECT_TRUE(colorNear(pixel(image, 0.25, 0.75), Qt::black));
    EXPECT_TRUE(colorNear(pixel(image, 0.75, 0.75), Qt::black));
}

namespace {

struct SplitCase {
    StereoOutput output;
    bool eyesSwapped;
    const char* name;
};

class SplitOutput : public testing::TestWithParam<SplitCase> {};

} // namespace

// Checks pairs of points, one in each half at the same place within its eye's image, against the
// two flat eye colours.
TEST_P(SplitOutput, EachEyeFillsItsHalfOfTheWindow) {
    QTemporaryDir dir;
    StereoView view(kWindowSize, GetParam().output);
    showEyeColours(view, dir, GetParam().eyesSwapped);

    const bool topBottom = GetParam().output == StereoOutput::TopBottom;
    // The colour due in the left or top half; swapping the eyes exchanges it with `second`.
    const QColor first = GetParam().eyesSwapped ? kRightEye : kLeftEye;
    const QColor second = GetParam().eyesSwapped ? kLeftEye : kRightEye;
    // (x, y) in the first half (left or top), mapped to the second half.
    const auto inSecond = [topBottom](double x, double y) {
        return topBottom ? std::pair{x, y + 0.5} : std::pair{x + 0.5, y};
    };
    const auto ready = [&](const QImage& image) {
        const auto [x, y] = inSecond(0.25, 0.25);
        return colorNear(pixel(image, 0.25, 0.25), first, 3) && colorNear(pixel(image, x, y), second, 3);
    };
    const QImage image = view.grabWhen(ready);
    // `a` runs across the split and `b` along it. The outer values probe close to the window's
    // edge and the seam: side by side, 0.48 and its neighbour 0.52 are about columns 384 and 416.
    for (double a : {0.02, 0.25, 0.48})
        for (double b : {0.02, 0.25, 0.48}) {
            const auto [x1, y1] = topBottom ? std::pair{b, a} : std::pair{a, b};
            const auto [x2, y2] = inSecond(x1, y1);
            EXPECT_TRUE(colorNear(pixel(image, x1, y1), first, 3))
                << "at (" << x1 << ", " << y1 << "): " << describe(pixel(image, x1, y1));
            EXPECT_TRUE(colorNear(pixel(image, x2, y2), second, 3))
                << "at (" << x2 << ", " << y2 << "): " << describe(pixel(image, x2, y2));
        }
    testing_support::saveForInspection(image, QStringLiteral("qt3d_output_%1.png").arg(GetParam().name));
}

// Both split outputs run with and without swapped eyes, so the placement of the halves and the
// swap are checked together.
INSTANTIATE_TEST_SUITE_P(Outputs, SplitOutput,
                         testing::Values(SplitCase{StereoOutput::SideBySide, false, "side_by_side_eyes"},
                                         SplitCase{StereoOutput::SideBySide, true, "side_by_side_swapped"},
                                         SplitCase{StereoOutput::TopBottom, false, "top_bottom"},
                                         SplitCase{StereoOutput::TopBottom, true, "top_bottom_swapped"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Rows of `image` (a grab of a window whose top row is screen row `screenTop`)
// that do not show the eye the screen row calls for; a few described.
QString rowsOffTheirEye(const QImage& image, int screenTop) {
    // Holds when one image row is one screen row, because the two are related by adding
    // `screenTop` alone.
    QStringList wrong;
    for (int y = 0; y < image.height(); ++y) {
        // The eye follows the screen row, not the window row: with the window's top at screen row
        // 201, window row 0 is odd and belongs to the right eye.
        const QColor expected = rowInterleavedShowsLeftEye(screenTop + y) ? kLeftEye : kRightEye;
        for (int x : {3, image.width() / 2, image.width() - 4})
            if (!colorNear(image.pixelColor(x, y), expected, 3)) {
                wrong.append(QStringLiteral("row %1 (screen row %2) at x %3 is %4")
                                 .arg(y)
                                 .arg(screenTop + y)
                                 .arg(x)
                                 .arg(image.pixelColor(x, y).name()));
                // One wrong sample condemns the row. Leaving the loop keeps it to one entry per
                // row, so the list's length is a count of rows.
                break;
            }
    }
    // The right side is evaluated before the assignment, so `size()` is still the full count: 400
    // wrong rows give four descriptions and then "... 400 rows in all".
    if (wrong.size() > 4)
        wrong = wrong.mid(0, 4) << QStringLiteral("... %1 rows in all").arg(wrong.size());
    // An empty result means every row was right; it compares equal to the `QString()` the test
    // expects.
    return wrong.join(QStringLiteral("; "));
}

} // namespace

TEST(RowInterleavedOutput, EvenScreenRowsShowTheLeftEyeWhereverTheWindowIs) {
    QTemporaryDir dir;
    StereoView view(kWindowSize, StereoOutput::RowInterleaved);
    showEyeColours(view, dir, false);
    view.window.setPosition(100, 200);

    // Asks where the window's content really starts, as the window system may not place it exactly
    // at the requested position.
    const auto screenTop = [&] { return view.window.mapToGlobal(QPoint(0, 0)).y(); };
    // The top is read anew for each image tested, so a window still moving is judged by its
    // current position.
    const auto rowsRight = [&](const QImage& image) { return rowsOffTheirEye(image, screenTop()).isEmpty(); };
    QImage image = view.grabWhen(rowsRight);
    const int firstTop = screenTop();
    EXPECT_EQ(rowsOffTheirEye(image, firstTop), QString()) << "window top at screen row " << firstTop;

    // One row down: every window row changes eye, the screen rows keep theirs.
    for (int step : {1, 1, -1}) {
        // Read in each round because the steps add up: from a top at 200 the window goes to 201,
        // 202 and back to 201, changing parity every time.
        const int top = screenTop();
        view.window.setPosition(view.window.x(), view.window.y() + step);
        // Moving a window can take effect later than the call, so the new top is awaited before
        // the rows are judged against it.
        ASSERT_TRUE(testing_support::waitUntil([&] { return screenTop() == top + step; }))
            << "the window did not move";
        // An image drawn for the previous position has every row in the wrong eye, so this waits
        // for one that matches the new position.
        image = view.grabWhen(rowsRight);
        EXPECT_EQ(rowsOffTheirEye(image, screenTop()), QString())
            << "window top at screen row " << screenTop();
    }
    testing_support::saveForInspection(image, QStringLiteral("qt3d_output_row_interleaved.png"));
}

// The floating window's bands belong to the eyes: the left eye's left edge and
// the right eye's right edge turn black, wherever E shows those eyes.
TEST(FloatingWindowOutput, TheBandsBlackenTheLeftEyesLeftEdgeAndTheRightEyesRightEdge) {
    // Each round builds its own view, so nothing of the first swap setting carries over to the
    // second.
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "as rendered");
        QTemporaryDir dir;
        StereoView view(kWindowSize, StereoOutput::SideBySide);
        showEyeColours(view, dir, swapped);
        // The fractions are of an eye's width and differ on purpose of the check: bands applied to
        // the wrong eye would have the wrong widths, 80 instead of 40.
        view.renderer->setFloatingWindowBands(0.1f, 0.2f);
        // Each half is 400 wide: 40 black columns at the left eye's left edge,
        // 80 at the right eye's right edge.
        const int leftEyeStart = swapped ? 400 : 0, rightEyeEnd = swapped ? 400 : 800;
        // Samples sit about three pixels either side of each band's border to allow for rounding.
        // Unswapped, columns 2 and 37 are black and 43 and 397 show the left eye; 797 and 723 are
        // black and 717 and 403 show the right eye. The last two conditions make sure that each
        // eye's opposite edge stays unmasked.
        const auto masked = [&](const QImage& image) {
            const auto black = [&](int x) { return colorNear(image.pixelColor(x, 200), Qt::black, 4); };
            const auto eyeAt = [&](int x, QColor eye) { return colorNear(image.pixelColor(x, 200), eye, 4); };
            return black(leftEyeStart + 2) && black(leftEyeStart + 37) &&
                   eyeAt(leftEyeStart + 43, kLeftEye) && black(rightEyeEnd - 3) && black(rightEyeEnd - 77) &&
                   eyeAt(rightEyeEnd - 83, kRightEye) && eyeAt(leftEyeStart + 397, kLeftEye) &&
                   eyeAt(rightEyeEnd - 397, kRightEye);
        };
        const QImage image = view.grabWhen(masked);
        EXPECT_TRUE(masked(image));
        testing_support::saveForInspection(
            image, QStringLiteral("qt3d_output_floating_window%1.png").arg(swapped ? "_swapped" : ""));
    }
}
