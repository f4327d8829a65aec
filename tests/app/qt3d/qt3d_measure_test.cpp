// Measuring in the Qt 3D program, driven as a user does: a generated box
// opened from disk, M pressed and two points clicked through the X server,
// the line read back from the window. A program of its own: Qt 3D's scene
// loader finishes in one QApplication per process only.
#include "common/camera_control.h"
#include "common/comfort_budget.h"
#include "frame_counter.h"
#include "framed_view_models.h"
#include "measure_line_entity.h"
#include "picker.h"
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "support/x_pointer.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <cmath>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr float kWidth = 4.0f;

// Where `world` is seen in the view, which shows the left eye over all of it.
QPointF viewPoint(all::Qt3DGuiApplication& app, glm::vec3 world) {
    const glm::vec4 clip =
        all::eyeClipMatrix(app.camera, all::Eye::Left, app.camera.eyeDisparity) * glm::vec4(world, 1.0f);
    const QWindow* view = app.window.renderWindow;
    return {(clip.x / clip.w + 1.0f) * 0.5f * float(view->width()),
            (1.0f - clip.y / clip.w) * 0.5f * float(view->height())};
}

bool yellowish(QColor c) {
    return c.red() > 170 && c.green() > 130 && c.blue() < 110;
}

QColor meanAround(const QImage& image, QPoint p) {
    int r = 0, g = 0, b = 0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            const QColor c = image.pixelColor(p + QPoint(x, y));
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    return QColor(r / 9, g / 9, b / 9);
}

// Clicks at `point` of the 3D view through the X server, once the picker
// stands on the box's front face (z = -0.5) there.
bool clickOnFrontFace(all::Qt3DGuiApplication& app, QPoint point) {
    QWindow* view = app.window.renderWindow;
    if (!movePointer(view->mapToGlobal(point)))
        return false;
    const QPointF wanted = point;
    if (!waitUntil(
            [&] {
                const std::optional<QVector3D> surface = app.qt3d->picker()->surface();
                if (!surface || std::abs(surface->z() + 0.5f) > 1e-3f)
                    return false;
                const QPointF seen = viewPoint(app, glm::vec3(surface->x(), surface->y(), surface->z()));
                return std::abs(seen.x() - wanted.x() - 0.5) < 1.5 &&
                       std::abs(seen.y() - wanted.y() - 0.5) < 1.5;
            },
            30000))
        return false;
    const int before = app.shell.measurement().pointCount();
    return pressPointer() && releasePointer() &&
           waitUntil([&] { return app.shell.measurement().pointCount() != before; });
}

TEST(Qt3DMeasure, MeasuringABoxGivesItsEdgeLengthAndDrawsTheLine) {
    // One eye over the whole view: the pointer picks in it at full width.
    qputenv("DUOSCOPE_STEREO_OUTPUT", "left-eye");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("box.obj"));
    ASSERT_TRUE(
        framed_view_models::writeFile(path, framed_view_models::boxAroundTheOrigin(kWidth, 1.0f, 1.0f)));

    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;
    ASSERT_TRUE(waitUntil([&] { return app.window.isVisible() && app.window.renderWindow->isExposed(); }));
    QWindow* view = app.window.renderWindow;
    qt3d_testing::FrameCounter frames(app.qt3d->root());
    QSignalSpy loaded(&*app.qt3d, &Qt3DImpl::modelLoaded);
    app.openFile(path, all::CommandLine::FileKind::Model);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }, 30000));
    ASSERT_TRUE(frames.waitForFrames());

    // Both ends of the front face's middle line, a pixel and a half inside.
    // Seen from -z, +x is on the left.
    const QPointF leftEnd = viewPoint(app, {kWidth / 2, 0.0f, -0.5f});
    const QPointF rightEnd = viewPoint(app, {-kWidth / 2, 0.0f, -0.5f});
    ASSERT_GT(rightEnd.x() - leftEnd.x(), view->width() / 3.0)
        << "the box should fill much of the view: " << leftEnd.x() << " to " << rightEnd.x() << " of "
        << view->width();
    const QPoint left(int(std::floor(leftEnd.x() + 1.5)), int(leftEnd.y()));
    const QPoint right(int(std::floor(rightEnd.x() - 1.5)), int(rightEnd.y()));
    const QPoint middle((left.x() + right.x()) / 2, (left.y() + right.y()) / 2);

    ASSERT_TRUE(movePointer(view->mapToGlobal(left)));
    sendKeyClick(&app.window, Qt::Key_M);
    ASSERT_TRUE(app.shell.measuring());
    ASSERT_TRUE(frames.waitForFrames());
    const QImage before = grabWindow(view);

    ASSERT_TRUE(clickOnFrontFace(app, left));
    ASSERT_TRUE(clickOnFrontFace(app, right));
    const std::optional<float> distance = app.shell.measurement().distance();
    ASSERT_TRUE(distance);
    EXPECT_NEAR(*distance, kWidth, kWidth * 0.005f);
    auto* shown = app.window.findChild<QLabel*>(QStringLiteral("measureMessage"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), all::distanceText(*distance));

    // The line is drawn along the edge; it was not there before.
    ASSERT_TRUE(app.qt3d->measureLine()->isEnabled());
    ASSERT_TRUE(frames.waitForFrames());
    const QImage after = grabWindow(view);
    saveForInspection(after, QStringLiteral("qt3d_measure.png"));
    EXPECT_FALSE(yellowish(meanAround(before, middle))) << meanAround(before, middle).name().toStdString();
    EXPECT_TRUE(yellowish(meanAround(after, middle))) << meanAround(after, middle).name().toStdString();

    // Escape clears.
    sendKeyClick(&app.window, Qt::Key_Escape);
    EXPECT_FALSE(app.shell.measuring());
    EXPECT_FALSE(app.qt3d->measureLine()->isEnabled());
    EXPECT_FALSE(shown->isVisible());

    // The model's size, from the panel.
    auto* sizeButton = app.window.cameraControl->findChild<QPushButton*>(QStringLiteral("modelSizeButton"));
    ASSERT_NE(sizeButton, nullptr);
    sizeButton->click();
    EXPECT_EQ(app.viewMessage->text(), all::modelSizeText({{-2.0f, -0.5f, -0.5f}, {2.0f, 0.5f, 0.5f}}));
}

} // namespace
