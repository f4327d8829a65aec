// What the window really shows: each eye's image where that eye sees it.
#include "common/stereo_camera.h"
#include "stereo_image_material.h"
#include "stereo_image_mesh.h"
#include "stereo_view_fixture.h"
#include "support/window_capture.h"

#include <QPainter>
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

constexpr QSize kWindowSize(800, 400);

std::string describe(QColor c) {
    return c.name().toStdString();
}

struct ParallaxCase {
    float depth;
    const char* name;
};

class SceneParallax : public testing::TestWithParam<ParallaxCase> {};

} // namespace

TEST_P(SceneParallax, SideBySideHalvesAreOffsetAsDisparityAndFocusPredict) {
    const float disparity = 1.0f;
    const float focus = 10.0f;
    const float depth = GetParam().depth;
    all::StereoCamera camera;
    setUpConvergingCamera(camera, kWindowSize, disparity, focus);

    StereoView view(kWindowSize, StereoOutput::SideBySide);
    view.pushCamera(camera);
    view.addSquare(QVector3D(0, 0, depth), 0.2f * depth, Qt::white);

    const int half = kWindowSize.width() / 2;
    const auto bothHalvesShowIt = [half](const QImage& image) {
        return brightCentroidX(image, 0, half) >= 0 && brightCentroidX(image, half, 2 * half) >= 0;
    };
    const QImage image = view.grabWhen(bothHalvesShowIt);
    ASSERT_TRUE(bothHalvesShowIt(image)) << "the square is missing from one half";

    // Each eye's frame is squeezed into its half.
    const double predicted = predictedParallaxPixels(camera, depth, half);
    const double left = brightCentroidX(image, 0, half);
    const double right = brightCentroidX(image, half, 2 * half) - half;
    EXPECT_NEAR(left - right, predicted, 1.5) << "left centre " << left << ", right centre " << right;
}

INSTANTIATE_TEST_SUITE_P(Depths, SceneParallax,
                         testing::Values(ParallaxCase{5.0f, "Nearer"}, ParallaxCase{10.0f, "OnFocusPlane"},
                                         ParallaxCase{20.0f, "Farther"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A side-by-side picture of 240 x 100: each half is 120 x 100 (aspect 1.2),
// split into a top colour (rows 0-29) and a bottom colour (rows 30-99).
struct TestPicture {
    QColor leftTop, leftBottom, rightTop, rightBottom;
};

QString writePicture(const QTemporaryDir& dir, const TestPicture& colors) {
    QImage image(240, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 120, 30, colors.leftTop);
    painter.fillRect(0, 30, 120, 70, colors.leftBottom);
    painter.fillRect(120, 0, 120, 30, colors.rightTop);
    painter.fillRect(120, 30, 120, 70, colors.rightBottom);
    painter.end();
    const QString path = dir.filePath(QStringLiteral("sbs.png"));
    image.save(path);
    return path;
}

// The photograph as the viewer shows it: one material, a mesh per side, the
// renderer's layers, both meshes kept at the window's and the picture's size.
void addPhotograph(StereoView& view, const QString& path) {
    auto* material = new StereoImageMaterial(QUrl::fromLocalFile(path), view.root);
    StereoImageMesh* meshes[2];
    for (auto side : {StereoImageMesh::Side::Left, StereoImageMesh::Side::Right}) {
        const bool left = side == StereoImageMesh::Side::Left;
        auto* entity = new Qt3DCore::QEntity(view.root);
        auto* mesh = new StereoImageMesh(side);
        meshes[left ? 0 : 1] = mesh;
        entity->addComponent(mesh);
        entity->addComponent(material);
        entity->addComponent(left ? view.renderer->leftImageLayer() : view.renderer->rightImageLayer());
        entity->addComponent(view.renderer->stereoImageLayer());
    }
    const auto resize = [&view, material, meshes] {
        for (StereoImageMesh* mesh : meshes) {
            mesh->setViewportSize(QVector2D(float(view.window.width()), float(view.window.height())));
            mesh->setImageSize(material->textureSize());
        }
    };
    QObject::connect(material, &StereoImageMaterial::textureSizeChanged, material, resize);
    resize();
    view.renderer->setMode(QStereoForwardRenderer::Mode::StereoImage);
}

QColor pixel(const QImage& image, double fx, double fy) {
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

} // namespace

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

struct ComposedCase {
    StereoOutput output;
    QColor expected;
    const char* name;
};

// Left eye (200, 100, 50), right eye (40, 80, 240): the anaglyph takes red and
// green from the left eye and blue = 0.15*40 + 0.15*80 + 0.7*240 = 186.
const QColor kLeftEye(200, 100, 50);
const QColor kRightEye(40, 80, 240);

class ComposedOutput : public testing::TestWithParam<ComposedCase> {};

} // namespace

TEST_P(ComposedOutput, EveryPixelMixesTheEyesAsTheOutputSays) {
    QTemporaryDir dir;
    StereoView view(kWindowSize, GetParam().output);
    addPhotograph(view, writePicture(dir, {kLeftEye, kLeftEye, kRightEye, kRightEye}));

    const QColor expected = GetParam().expected;
    const auto ready = [&](const QImage& image) { return colorNear(pixel(image, 0.5, 0.5), expected, 3); };
    const QImage image = view.grabWhen(ready);
    for (double x : {0.05, 0.3, 0.5, 0.7, 0.95})
        for (double y : {0.1, 0.5, 0.9})
            EXPECT_TRUE(colorNear(pixel(image, x, y), expected, 3))
                << "at (" << x << ", " << y << "): " << describe(pixel(image, x, y)) << ", expected "
                << describe(expected);
    testing_support::saveForInspection(image, QStringLiteral("qt3d_output_%1.png").arg(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Outputs, ComposedOutput,
                         testing::Values(ComposedCase{StereoOutput::Anaglyph, QColor(200, 100, 186),
                                                      "anaglyph"},
                                         ComposedCase{StereoOutput::LeftEye, kLeftEye, "left_eye"},
                                         ComposedCase{StereoOutput::RightEye, kRightEye, "right_eye"}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_TRUE(colorNear(pixel(image, 0.25, 0.75), Qt::black));
    EXPECT_TRUE(colorNear(pixel(image, 0.75, 0.75), Qt::black));
}
