// The assembled viewer in a real window: the showroom in both eyes, the
// photograph, and the cursor following the mouse over the model.
#include "common/stereo_camera.h"
#include "cursor_entity.h"
#include "frame_counter.h"
#include "qt3d_impl.h"
#include "stereo_forward_renderer.h"
#include "stereo_proxy_camera.h"
#include "stereo_view_fixture.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "test_models.h"

#include <QTemporaryDir>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCameraLens>
#include <Qt3DRender/QSceneLoader>
#include <gtest/gtest.h>

using qt3d_testing::brightCentroidX;
using namespace testing_support;

namespace {

constexpr QSize kWindowSize(800, 400);

struct Viewer {
    all::StereoCamera camera;
    Qt3DImpl impl;

    explicit Viewer(float eyeDisparity = 0.06f) {
        camera.viewShearEnabled = false;
        camera.eyeDisparity = eyeDisparity;
        camera.aspectRatio = float(kWindowSize.width()) / float(kWindowSize.height());
        camera.updateProjectionMatrix();
        impl.window()->resize(kWindowSize);
        impl.initialize(&camera);
        impl.window()->show();
    }

    // The showroom, read by Qt 3D's loader, and models read by the importer
    // alike: loaded, and with vertices to frame.
    bool waitForModel() {
        return waitUntil([this] { return !impl.modelLoading() && impl.modelBox().has_value(); }, 30000);
    }
};

// The car's paint: clearly red.
bool isPaint(QColor c) {
    return c.red() > 40 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
}

double paintCentroidX(const QImage& image, int x0, int x1, int* count = nullptr) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (isPaint(image.pixelColor(x, y))) {
                sum += x;
                ++n;
            }
    if (count)
        *count = n;
    return n ? sum / n : -1.0;
}

QColor meanColor(const QImage& image, QRectF area) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); y += 2)
        for (int x = pixels.left(); x <= pixels.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

} // namespace

TEST(ShowroomWindow, TheCarIsInBothHalvesOffsetByParallax) {
    // A wide eye distance makes the parallax of the car (about 11 units away,
    // beyond the focus plane at 10) a few pixels.
    Viewer viewer(1.0f);
    ASSERT_TRUE(viewer.waitForModel());
    const int half = kWindowSize.width() / 2;
    const auto bothHalves = [&](const QImage& image) {
        int left = 0, right = 0;
        paintCentroidX(image, 0, half, &left);
        paintCentroidX(image, half, 2 * half, &right);
        return left > 200 && right > 200;
    };
    const QImage image = grabWindowWhen(viewer.impl.window(), bothHalves, 30000);
    ASSERT_TRUE(bothHalves(image)) << "no car paint in one of the halves";
    saveForInspection(image, "qt3d_showroom_side-by-side.png");

    // Beyond the focus plane the left eye sees the car further left.
    const double left = paintCentroidX(image, 0, half);
    const double right = paintCentroidX(image, half, 2 * half) - half;
    EXPECT_LT(left - right, -1.0) << left << " " << right;
    EXPECT_GT(left - right, -15.0) << left << " " << right;
}

TEST(ShowroomWindow, PhotographModeShowsEachHalfOfThePhotograph) {
    Viewer viewer;
    viewer.impl.renderer()->setMode(QStereoForwardRenderer::Mode::StereoImage);
    QImage photograph(":/13_3840x2160_sbs.jpg");
    ASSERT_FALSE(photograph.isNull());
    photograph = photograph.convertToFormat(QImage::Format_RGB32);

    // Each eye is 800 x 400 (aspect a = 2), a half of the picture 1920 x 2160
    // (b = 0.889): the half fills the width and only the middle b/a of its
    // rows is shown.
    const double a = 2.0, b = 1920.0 / 2160.0;
    const double visibleRows = 2160.0 * b / a;
    const double vMin = (2160.0 - visibleRows) / 2.0;

    const auto compare = [&](const QImage& image, bool report) {
        bool all = true;
        for (int side = 0; side < 2; ++side)
            for (double fy : {0.2, 0.5, 0.8})
                for (double fx : {0.25, 0.75}) {
                    const QRectF windowArea(side * 400 + (fx - 0.1) * 400, (fy - 0.1) * 400, 80, 80);
                    const QRectF photoArea(side * 1920 + (fx - 0.1) * 1920, vMin + (fy - 0.1) * visibleRows,
                                           0.2 * 1920, 0.2 * visibleRows);
                    const QColor shown = meanColor(image, windowArea);
                    const QColor expected = meanColor(photograph, photoArea);
                    const bool near = colorNear(shown, expected, 14);
                    if (report) {
                        EXPECT_TRUE(near) << "side " << side << " at (" << fx << ", " << fy
                                          << "): " << shown.name().toStdString() << " expected "
                                          << expected.name().toStdString();
                    }
                    all = all && near;
                }
        return all;
    };
    const QImage image = grabWindowWhen(
        viewer.impl.window(), [&](const QImage& i) { return compare(i, false); }, 30000);
    compare(image, true);
    saveForInspection(image, "qt3d_showroom_photograph.png");

    // The photograph's halves differ by a little parallax only; halves of a
    // colour each show which eye went where.
    const QColor leftEye(200, 100, 50), rightEye(40, 80, 240);
    QTemporaryDir dir;
    QImage eyes(200, 100, QImage::Format_RGB32);
    eyes.fill(leftEye);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            eyes.setPixelColor(x, y, rightEye);
    const QString path = dir.filePath("eyes.png");
    ASSERT_TRUE(eyes.save(path));
    QString error;
    ASSERT_TRUE(viewer.impl.openStereoPhoto(path, &error)) << error.toStdString();
    const auto placed = [&](const QImage& i, bool report) {
        bool all = true;
        for (int side = 0; side < 2; ++side)
            for (double fy : {0.2, 0.5, 0.8})
                for (double fx : {0.25, 0.75}) {
                    const QColor shown =
                        meanColor(i, QRectF(side * 400 + (fx - 0.1) * 400, (fy - 0.1) * 400, 80, 80));
                    const bool near = colorNear(shown, side ? rightEye : leftEye, 3);
                    if (report) {
                        EXPECT_TRUE(near) << "side " << side << " at (" << fx << ", " << fy
                                          << "): " << shown.name().toStdString();
                    }
                    all = all && near;
                }
        return all;
    };
    placed(grabWindowWhen(
               viewer.impl.window(), [&](const QImage& i) { return placed(i, false); }, 30000),
           true);
}

namespace {

// Where the middle of each eye's frame lies in the window for an output.
struct PickCase {
    StereoOutput output;
    QPoint leftShown, rightShown;
    const char* name;
    // The wall's format: OBJ or glTF, both through the importer.
    bool gltf = false;
};

class CursorPicking : public testing::TestWithParam<PickCase> {};

} // namespace

TEST_P(CursorPicking, CursorMovesOntoTheSurfaceUnderTheMouseAndStaysOverEmptySpace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(GetParam().gltf ? "wall.gltf" : "wall.obj");
    // A 6 x 6 square in the plane z = 0, straight in the camera's view.
    if (GetParam().gltf)
        qt3d_testing::writeSquaresGltf(path, {{"Wall_Dark", {0, 0, 0}, 3.0f}});
    else
        qt3d_testing::writeSquaresObj(path, {{"Wall_Dark", {0, 0, 0}, 3.0f}});

    Viewer viewer;
    ASSERT_TRUE(viewer.impl.setStereoOutput(GetParam().output));
    qt3d_testing::FrameCounter frames(viewer.impl.root());
    viewer.impl.loadModel(QUrl::fromLocalFile(path));
    ASSERT_TRUE(viewer.waitForModel());
    Qt3DExtras::Qt3DWindow* window = viewer.impl.window();
    ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }));
    // Picking works on what the renderer has: the wall must have been rendered.
    ASSERT_TRUE(frames.waitForFrames());

    Qt3DCore::QTransform* cursor = viewer.impl.cursor()->transform();
    const QVector3D start = cursor->translation();
    EXPECT_EQ(start, QVector3D(-1, -1, -1));

    // Side by side or top and bottom, each half of the window shows one eye's
    // whole frame: the middle of a half is the middle of that eye's view.
    QStereoProxyCamera* eyes = viewer.impl.proxyCamera();
    const auto eyeNdc = [&](Qt3DCore::QTransform* eye, Qt3DRender::QCameraLens* lens, QVector3D point) {
        return lens->projectionMatrix().map(eye->matrix().inverted().map(point));
    };
    const struct {
        QPoint mouse;
        Qt3DCore::QTransform* eye;
        Qt3DRender::QCameraLens* lens;
    } halves[] = {{GetParam().leftShown, eyes->leftTransform, eyes->leftLens},
                  {GetParam().rightShown, eyes->rightTransform, eyes->rightLens}};
    QVector3D picked;
    for (const auto& half : halves) {
        const QVector3D before = cursor->translation();
        EXPECT_TRUE(waitUntil(
            [&] {
                sendMouseMove(window, half.mouse, Qt::NoButton);
                return cursor->translation() != before;
            },
            20000))
            << "no pick arrived at " << half.mouse.x() << ", " << half.mouse.y();
        picked = cursor->translation();
        EXPECT_NEAR(picked.z(), 0.0f, 1e-3f) << "the point lies on the square";
        EXPECT_LT(std::abs(picked.x()), 3.0f);
        EXPECT_LT(std::abs(picked.y()), 3.0f);
        const QVector3D ndc = eyeNdc(half.eye, half.lens, picked);
        EXPECT_NEAR(ndc.x(), 0.0f, 0.02f) << "mouse at " << half.mouse.x() << ", " << half.mouse.y();
        EXPECT_NEAR(ndc.y(), 0.0f, 0.02f) << "mouse at " << half.mouse.x() << ", " << half.mouse.y();
    }
    EXPECT_GT(cursor->scale(), 0.0f);

    // The top corner shows only sky: the cursor keeps its place, also once
    // frames after the move have had every chance to pick.
    sendMouseMove(window, QPoint(5, 5), Qt::NoButton);
    ASSERT_TRUE(frames.waitForFrames(2 * qt3d_testing::FrameCounter::kFramesUntilShown));
    EXPECT_EQ(cursor->translation(), picked);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CursorPicking,
    testing::Values(PickCase{StereoOutput::SideBySide, {200, 200}, {600, 200}, "SideBySide"},
                    PickCase{StereoOutput::TopBottom, {400, 100}, {400, 300}, "TopBottom"},
                    PickCase{StereoOutput::SideBySide, {200, 200}, {600, 200}, "SideBySideGltf", true}),
    [](const auto& info) { return std::string(info.param.name); });
