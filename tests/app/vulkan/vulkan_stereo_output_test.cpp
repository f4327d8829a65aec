// DUOSCOPE_STEREO_OUTPUT in the Vulkan program: the left eye alone is the
// side-by-side output's left half at full width; the anaglyph takes red and
// green from the left eye and blue mostly from the right eye. Every output
// in turn with the O key and swapped eyes with E, both typed at the window,
// over a photograph whose halves are two plain colours; row-interleaved rows
// counted on the screen while the window moves.
#include "Aurel/core/aspect_engine.h"
#include "Aurel/cameras/camera_lens.h"
#include "Aurel/core/entity.h"
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "Aurel/scene/texture_2d.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/cameras/stereo_proxy_camera.h"
#include "common/camera_control.h"
#include "common/mpo_reader.h"
#include "common/stereo_output.h"
#include "picking_application_layer.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "vulkan_program.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

// The view in `output`, the cursor switched off, showing the photograph of
// two plain halves, after a fresh frame.
QImage viewIn(const char* output, Aurel::StereoOutputMode expectedMode,
              all::StereoViewLayout expectedLayout) {
    qputenv("DUOSCOPE_STEREO_OUTPUT", output);
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    EXPECT_TRUE(waitForView(app));
    EXPECT_EQ(app.aurel->algorithm()->outputMode.get(), expectedMode) << output;
    EXPECT_EQ(app.aurel->pickingLayer()->viewLayout(), expectedLayout) << output;
    auto* toggle = app.window.cameraControl->findChild<QPushButton*>("cursorButton");
    sendMousePress(toggle, toggle->rect().center());
    sendMouseRelease(toggle, toggle->rect().center());
    EXPECT_FALSE(app.aurel->pickingLayer()->pickingEnabled);
    QTemporaryDir dir;
    showEyeColours(app, dir.path());
    QImage image = grabFresh(app);
    saveForInspection(image, QStringLiteral("vulkan_output_%1.png").arg(output));
    return image;
}

TEST(VulkanStereoOutput, LeftEyeRightEyeAndAnaglyphShowWhatTheySay) {
    const QImage sideBySide =
        viewIn("side-by-side", Aurel::StereoOutputMode::SideBySide, all::StereoViewLayout::SideBySide);
    const QImage left =
        viewIn("left-eye", Aurel::StereoOutputMode::LeftEyeOnly, all::StereoViewLayout::LeftEye);
    const QImage right =
        viewIn("right-eye", Aurel::StereoOutputMode::RightEyeOnly, all::StereoViewLayout::RightEye);
    const QImage anaglyph =
        viewIn("anaglyph", Aurel::StereoOutputMode::Anaglyph, all::StereoViewLayout::Centre);
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    ASSERT_EQ(left.size(), sideBySide.size());
    ASSERT_EQ(anaglyph.size(), left.size());

    const double w = left.width(), h = left.height();
    for (double fy : {0.25, 0.5, 0.75})
        for (double fx : {0.2, 0.5, 0.8}) {
            SCOPED_TRACE(QStringLiteral("(%1, %2)").arg(fx).arg(fy).toStdString());
            // The left eye over the whole view is the left half, stretched.
            const QRectF whole((fx - 0.05) * w, (fy - 0.05) * h, 0.1 * w, 0.1 * h);
            const QRectF inHalf((fx - 0.05) * w / 2, (fy - 0.05) * h, 0.05 * w, 0.1 * h);
            const QColor leftEye = meanColor(left, whole);
            const QColor rightEye = meanColor(right, whole);
            EXPECT_TRUE(colorNear(leftEye, kLeftEye, 3)) << leftEye.name().toStdString();
            EXPECT_TRUE(colorNear(rightEye, kRightEye, 3)) << rightEye.name().toStdString();
            EXPECT_TRUE(colorNear(leftEye, meanColor(sideBySide, inHalf), 12))
                << leftEye.name().toStdString() << " " << meanColor(sideBySide, inHalf).name().toStdString();
            const QRectF inRightHalf(w / 2 + (fx - 0.05) * w / 2, (fy - 0.05) * h, 0.05 * w, 0.1 * h);
            EXPECT_TRUE(colorNear(rightEye, meanColor(sideBySide, inRightHalf), 12));

            const QColor mixed = meanColor(anaglyph, whole);
            EXPECT_NEAR(mixed.red(), leftEye.red(), 8);
            EXPECT_NEAR(mixed.green(), leftEye.green(), 8);
            const double blue = 0.15 * rightEye.red() + 0.15 * rightEye.green() + 0.7 * rightEye.blue();
            EXPECT_NEAR(mixed.blue(), blue, 8);
        }
}

void clickButton(all::AurelGuiApplication& app, const char* name) {
    auto* button = app.window.cameraControl->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    sendMousePress(button, button->rect().center());
    sendMouseRelease(button, button->rect().center());
}

QColor dubois(QColor left, QColor right, DuboisGlasses glasses = DuboisGlasses::RedCyan) {
    const auto [r, g, b] = duboisAnaglyph(glasses, {left.red(), left.green(), left.blue()},
                                          {right.red(), right.green(), right.blue()});
    return QColor(r, g, b);
}

QColor plainAnaglyph(QColor left, QColor right) {
    return QColor(left.red(), left.green(),
                  int(std::lround(0.15 * right.red() + 0.15 * right.green() + 0.7 * right.blue())));
}

// The colour `image` should show at (x, y) in `output`, with the window's top
// left pixel on screen column `screenLeft` and row `screenTop`.
QColor expectedAt(StereoOutput output, bool swapped, const QImage& image, int x, int y, int screenLeft,
                  int screenTop) {
    const QColor first = swapped ? kRightEye : kLeftEye;
    const QColor second = swapped ? kLeftEye : kRightEye;
    switch (output) {
    case StereoOutput::SideBySide:
    case StereoOutput::SideBySideFull:
        return x < image.width() / 2 ? first : second;
    case StereoOutput::TopBottom:
    case StereoOutput::TopBottomFull:
        return y < image.height() / 2 ? first : second;
    case StereoOutput::RowInterleaved:
        return rowInterleavedShowsLeftEye(screenTop + y) ? first : second;
    case StereoOutput::ColumnInterleaved:
        return columnInterleavedShowsLeftEye(screenLeft + x) ? first : second;
    case StereoOutput::Checkerboard:
        return checkerboardShowsLeftEye(screenLeft + x, screenTop + y) ? first : second;
    case StereoOutput::Anaglyph:
        return plainAnaglyph(first, second);
    case StereoOutput::AnaglyphDubois:
        return dubois(first, second);
    case StereoOutput::AnaglyphGreenMagenta:
        return dubois(first, second, DuboisGlasses::GreenMagenta);
    case StereoOutput::AnaglyphAmberBlue:
        return dubois(first, second, DuboisGlasses::AmberBlue);
    case StereoOutput::LeftEye:
        return first;
    case StereoOutput::RightEye:
    case StereoOutput::QuadBuffer:
        break;
    }
    return second;
}

int screenTopOf(all::AurelGuiApplication& app) {
    const QWindow* view = app.window.renderWindow;
    return int(std::lround(view->mapToGlobal(QPoint(0, 0)).y() * view->devicePixelRatio()));
}

int screenLeftOf(all::AurelGuiApplication& app) {
    const QWindow* view = app.window.renderWindow;
    return int(std::lround(view->mapToGlobal(QPoint(0, 0)).x() * view->devicePixelRatio()));
}

// Pixels of a fresh grab that differ from what `output` should show: every
// row at four columns, and two rows across; a few described, empty when all
// are right. The photograph is filtered, so its halves blend over a few
// pixels at the eye images' left and right edges: the checks keep away from
// those.
std::string wrongPixels(all::AurelGuiApplication& app, StereoOutput output, bool swapped,
                        QImage* grabbed = nullptr) {
    const QImage image = grabFresh(app);
    if (grabbed)
        *grabbed = image;
    const int screenTop = screenTopOf(app);
    const int screenLeft = screenLeftOf(app);
    const int w = image.width(), h = image.height();
    QStringList wrong;
    const auto check = [&](int x, int y) {
        const QColor expected = expectedAt(output, swapped, image, x, y, screenLeft, screenTop);
        if (!colorNear(image.pixelColor(x, y), expected, 3))
            wrong.append(QStringLiteral("(%1, %2) is %3, not %4")
                             .arg(x)
                             .arg(y)
                             .arg(image.pixelColor(x, y).name(), expected.name()));
    };
    // Of an odd height the middle row is shared by the two halves of
    // top-bottom output: either eye may show there.
    const int sharedRow = (h % 2 == 1) ? h / 2 : -1;
    for (int y = 1; y < h - 1; ++y)
        for (int x : {10, 11, w / 2 - 8, w / 2 - 7, w / 2 + 8, w - 11})
            if (y != sharedRow)
                check(x, y);
    for (int y : {h / 2 - 2, h / 2 + 1})
        for (int x = 10; x < w - 10; x += 7)
            if (std::abs(x - w / 2) > 8)
                check(x, y);
    const qsizetype count = wrong.size();
    if (count > 4)
        wrong = wrong.mid(0, 4) << QStringLiteral("... %1 pixels in all").arg(count);
    return wrong.join(QStringLiteral("; ")).toStdString();
}

// The surface point under `point` through `eye`'s view over `viewport` of the view.
std::optional<glm::vec3> surfaceThrough(all::AurelGuiApplication& app, glm::vec2 point, glm::vec4 viewport,
                                        bool rightEye) {
    const auto* camera = app.aurel->proxyCamera();
    const auto* lens = dynamic_cast<const Aurel::CameraLens*>(camera->lens());
    const auto hits = app.aurel->spatialAspect()->screenCast(
        point, viewport, rightEye ? camera->rightEyeViewMatrix.get() : camera->leftEyeViewMatrix.get(),
        lens->projectionMatrix.get());
    const Aurel::RayHit* hit = nearestHit(hits);
    return hit ? std::optional<glm::vec3>(hit->worldIntersection) : std::nullopt;
}

TEST(VulkanStereoOutput, OAndECycleEveryOutputAndSwapTheEyesWhereverTheWindowIs) {
    qputenv("DUOSCOPE_STEREO_OUTPUT", "top-bottom");
    VulkanProgramUnderTest t;
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_EQ(app.aurel->outputPath(), all::AurelImpl::OutputPath::Composed);
    Aurel::StereoForwardAlgorithm* algorithm = app.aurel->algorithm();
    ASSERT_EQ(algorithm->outputMode.get(), Aurel::StereoOutputMode::TopBottom);

    // Top and bottom: the cursor follows the terrain under the mouse through
    // the right eye's image in the bottom half.
    const glm::vec2 size = viewSize(app);
    const glm::vec2 point(size.x * 0.6f, size.y * 0.8f);
    moveMouseTo(app, QPoint(int(point.x), int(point.y)));
    std::optional<glm::vec3> surface;
    // The terrain's triangles are known to picking once its first frames ran.
    waitUntil(
        [&] {
            surface = surfaceThrough(app, point, glm::vec4(0.0f, size.y / 2, size.x, size.y / 2), true);
            return surface.has_value();
        },
        30000);
    ASSERT_TRUE(surface.has_value()) << "no terrain under the mouse";
    ASSERT_TRUE(waitForFrames(app));
    EXPECT_LT(glm::distance(app.aurel->cursor().transform->translation.get(), *surface), 0.05f);

    clickButton(app, "cursorButton");
    QTemporaryDir dir;
    showEyeColours(app, dir.path());
    EXPECT_EQ(wrongPixels(app, StereoOutput::TopBottom, false), "") << "top-bottom";

    // O steps through every output the window can show; the window names it.
    const StereoOutput cycle[] = {StereoOutput::TopBottomFull,
                                  StereoOutput::RowInterleaved,
                                  StereoOutput::ColumnInterleaved,
                                  StereoOutput::Checkerboard,
                                  StereoOutput::Anaglyph,
                                  StereoOutput::AnaglyphDubois,
                                  StereoOutput::AnaglyphGreenMagenta,
                                  StereoOutput::AnaglyphAmberBlue,
                                  StereoOutput::LeftEye,
                                  StereoOutput::RightEye,
                                  StereoOutput::SideBySide,
                                  StereoOutput::SideBySideFull,
                                  StereoOutput::TopBottom};
    for (StereoOutput output : cycle) {
        SCOPED_TRACE(stereoOutputName(output).toStdString());
        sendKeyClick(&app.window, Qt::Key_O);
        EXPECT_EQ(app.aurel->composedOutput(), output);
        EXPECT_TRUE(waitUntil([&] { return app.viewMessage->isVisible(); }));
        EXPECT_EQ(app.viewMessage->text(), stereoOutputTitle(output));
        QImage image;
        EXPECT_EQ(wrongPixels(app, output, false, &image), "");
        saveForInspection(image, QStringLiteral("vulkan_output_%1.png").arg(stereoOutputName(output)));
    }
    EXPECT_EQ(app.aurel->pickingLayer()->viewLayout(), all::StereoViewLayout::TopBottom);

    // E swaps the eyes of every output, and back.
    sendKeyClick(&app.window, Qt::Key_E);
    EXPECT_TRUE(app.aurel->eyesSwapped());
    EXPECT_TRUE(app.aurel->pickingLayer()->eyesSwapped());
    EXPECT_EQ(app.viewMessage->text(), eyesSwappedTitle(true));
    EXPECT_EQ(wrongPixels(app, StereoOutput::TopBottom, true), "") << "top-bottom, swapped";
    for (StereoOutput output :
         {StereoOutput::TopBottomFull, StereoOutput::RowInterleaved, StereoOutput::ColumnInterleaved,
          StereoOutput::Checkerboard, StereoOutput::Anaglyph, StereoOutput::AnaglyphDubois,
          StereoOutput::AnaglyphGreenMagenta, StereoOutput::AnaglyphAmberBlue, StereoOutput::LeftEye}) {
        SCOPED_TRACE(stereoOutputName(output).toStdString());
        sendKeyClick(&app.window, Qt::Key_O);
        ASSERT_EQ(app.aurel->composedOutput(), output);
        QImage image;
        EXPECT_EQ(wrongPixels(app, output, true, &image), "") << "swapped";
        saveForInspection(image,
                          QStringLiteral("vulkan_output_%1_swapped.png").arg(stereoOutputName(output)));
    }
    sendKeyClick(&app.window, Qt::Key_E);
    EXPECT_FALSE(app.aurel->eyesSwapped());
    EXPECT_EQ(app.viewMessage->text(), eyesSwappedTitle(false));

    // Interleaved: moving the window by one row or column keeps the left eye
    // on the even rows (columns, squares) of the screen, as the X server shows them.
    const struct {
        StereoOutput output;
        QPoint step;
    } moves[] = {{StereoOutput::RowInterleaved, {0, 1}},     {StereoOutput::RowInterleaved, {0, 1}},
                 {StereoOutput::RowInterleaved, {0, -1}},    {StereoOutput::ColumnInterleaved, {1, 0}},
                 {StereoOutput::ColumnInterleaved, {-1, 0}}, {StereoOutput::Checkerboard, {1, 0}},
                 {StereoOutput::Checkerboard, {0, 1}}};
    for (const auto& move : moves) {
        SCOPED_TRACE(stereoOutputName(move.output).toStdString());
        while (app.aurel->composedOutput() != move.output)
            sendKeyClick(&app.window, Qt::Key_O);
        EXPECT_EQ(wrongPixels(app, move.output, false), "");
        const QPoint before(screenLeftOf(app), screenTopOf(app));
        app.window.move(app.window.pos() + move.step);
        ASSERT_TRUE(waitUntil([&] {
            return QPoint(screenLeftOf(app), screenTopOf(app)) == before + move.step;
        })) << "the window did not move";
        EXPECT_EQ(wrongPixels(app, move.output, false), "")
            << "window at screen column " << screenLeftOf(app) << ", row " << screenTopOf(app);
    }
}

} // namespace

namespace {

// The band the floating window should give an edge of the view at window
// column `x`, worked out from what the rays through both eyes meet there:
// the widest crossed parallax, as a share of the eye image's width.
float expectedBand(all::AurelGuiApplication& app, float x) {
    const glm::vec2 size = viewSize(app);
    float band = 0.0f;
    for (int row = 0; row < 9; ++row) {
        const glm::vec2 point(x, (float(row) + 0.5f) / 9.0f * size.y);
        for (bool rightEye : {false, true})
            if (const auto surface = surfaceThrough(app, point, glm::vec4(0.0f, 0.0f, size), rightEye))
                band = std::max(band,
                                eyeImageX(app, *surface, false, 1.0f) - eyeImageX(app, *surface, true, 1.0f));
    }
    return band;
}

// The widest run of black pixels from column `from` towards `step` (+1 or
// -1), over a few rows of the picture.
int blackRun(const QImage& image, int from, int step) {
    int widest = 0;
    for (double fy : {0.2, 0.4, 0.6, 0.8}) {
        const int y = int(fy * image.height());
        int run = 0;
        for (int x = from; x >= 0 && x < image.width(); x += step, ++run) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > 12)
                break;
        }
        widest = std::max(widest, run);
    }
    return widest;
}

} // namespace

// W: where the scene stands in front of the screen plane at an edge of the
// view, that edge of one eye (the left eye's left edge, the right eye's right
// edge) turns black, as wide as the parallax of what touches the edge; the
// other eye's edge stays as it was. W again takes the bands away.
TEST(VulkanStereoOutput, WMasksTheEdgeOfTheEyeThatSeesTheSceneInFrontOfTheScreen) {
    qputenv("DUOSCOPE_STEREO_OUTPUT", "side-by-side");
    VulkanProgramUnderTest t;
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    clickButton(app, "cursorButton");
    // The terrain's triangles are known to picking once its first frames ran.
    const glm::vec2 size = viewSize(app);
    ASSERT_TRUE(waitUntil([&] { return surfaceUnder(app, size / 2.0f).has_value(); }, 30000));
    // The plane of zero parallax far behind the terrain: all of it stands in front.
    auto* focus = app.window.cameraControl->findChild<QPushButton*>("focusButton");
    ASSERT_NE(focus, nullptr);
    const float focusBefore = app.camera.focusPlane;
    // Upwards raises the focus; the press is on the button, the moves past its
    // top still reach it, as the button holds the pointer while it is pressed.
    sendMouseDrag(focus, {40, focus->height() - 5}, {40, focus->height() - 205}, 20);
    ASSERT_GT(app.camera.focusPlane, focusBefore);
    // And the eyes far apart, for bands of many pixels.
    auto* disparity = app.window.cameraControl->findChild<QPushButton*>("disparityButton");
    ASSERT_NE(disparity, nullptr);
    sendMouseDrag(disparity, {10, 40}, {150, 40}, 10);
    ASSERT_GT(app.camera.eyeDisparity, 0.5f);
    ASSERT_TRUE(waitForFrames(app));

    const float left = expectedBand(app, 0.5f), right = expectedBand(app, size.x - 0.5f);
    ASSERT_GT(std::min(left, right), 0.01f)
        << "nothing in front of the screen at an edge: the test shows nothing";
    const QImage before = grabFresh(app);
    const int half = before.width() / 2;

    sendKeyClick(&app.window, Qt::Key_W);
    EXPECT_TRUE(app.aurel->floatingWindow());
    EXPECT_EQ(app.viewMessage->text(), floatingWindowTitle(true));
    const QImage masked = grabFresh(app);
    saveForInspection(masked, QStringLiteral("vulkan_floating_window.png"));
    // Each eye squeezed into its half: the band's pixels are the half's.
    EXPECT_NEAR(blackRun(masked, 0, 1), left * half, 2.0) << "the left eye's left edge";
    EXPECT_NEAR(blackRun(masked, masked.width() - 1, -1), right * half, 2.0) << "the right eye's right edge";
    // The other edges are untouched.
    EXPECT_EQ(blackRun(masked, half, 1), blackRun(before, half, 1)) << "the right eye's left edge";
    EXPECT_EQ(blackRun(masked, half - 1, -1), blackRun(before, half - 1, -1)) << "the left eye's right edge";

    sendKeyClick(&app.window, Qt::Key_W);
    EXPECT_FALSE(app.aurel->floatingWindow());
    EXPECT_EQ(app.viewMessage->text(), floatingWindowTitle(false));
    const QImage unmasked = grabFresh(app);
    EXPECT_EQ(blackRun(unmasked, 0, 1), blackRun(before, 0, 1));
    EXPECT_EQ(blackRun(unmasked, unmasked.width() - 1, -1), blackRun(before, before.width() - 1, -1));
}

// S, typed at the window: both eyes of the frame on show as an MPO in the
// user's pictures folder, under a new name each time, and the window says
// where. The photo holds the eyes as rendered, even when E shows them swapped.
TEST(VulkanStereoOutput, SSavesBothEyesAsAnMpoInThePicturesFolder) {
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(pictures.startsWith(home.path())) << pictures.toStdString();
    {
        qputenv("DUOSCOPE_STEREO_OUTPUT", "side-by-side");
        VulkanProgramUnderTest t;
        qunsetenv("DUOSCOPE_STEREO_OUTPUT");
        all::AurelGuiApplication& app = t.app;
        ASSERT_TRUE(waitForView(app));
        clickButton(app, "cursorButton");
        QTemporaryDir dir;
        showEyeColours(app, dir.path());
        sendKeyClick(&app.window, Qt::Key_E);
        ASSERT_EQ(wrongPixels(app, StereoOutput::SideBySide, true), "");

        for (int photo = 1; photo <= 2; ++photo) {
            SCOPED_TRACE(photo);
            sendKeyClick(&app.window, Qt::Key_S);
            const QStringList saved =
                QDir(pictures).entryList({QStringLiteral("*.mpo")}, QDir::Files, QDir::Name);
            ASSERT_EQ(saved.size(), photo) << "a new file each time";
            const QString path = QDir(pictures).filePath(saved.last());
            EXPECT_TRUE(app.viewMessage->isVisible());
            EXPECT_TRUE(app.viewMessage->text().startsWith(QStringLiteral("Stereo photo saved to ")));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const MpoImages images = splitMpo(bytes);
            ASSERT_TRUE(images.ok()) << images.error.toStdString();
            const QImage left = QImage::fromData(images.first, "JPEG"),
                         right = QImage::fromData(images.second, "JPEG");
            const QSize view = app.window.renderWindow->size() * app.window.renderWindow->devicePixelRatio();
            EXPECT_EQ(left.size(), view);
            const QRectF middle(left.width() * 0.3, left.height() * 0.3, left.width() * 0.4,
                                left.height() * 0.4);
            EXPECT_TRUE(colorNear(meanColor(left, middle), kLeftEye, 6))
                << meanColor(left, middle).name().toStdString();
            EXPECT_TRUE(colorNear(meanColor(right, middle), kRightEye, 6))
                << meanColor(right, middle).name().toStdString();
        }
    }
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", realHome);
}
