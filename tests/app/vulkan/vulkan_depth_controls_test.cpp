// The depth controls of the Vulkan program, driven as a user does: a model
// opened from disk, the pointer moved and the focus button dragged through the
// X server, the focus plane watched over rendered frames.
#include "Aurel/spatial/srt_transform.h"
#include "common/camera_control.h"
#include "common/model_framing.h"
#include "common/value_button.h"
#include "framed_view_models.h"
#include "picking_application_layer.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "support/x_pointer.h"
#include "vulkan_program.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

QString writeModel(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("model.obj"));
    return framed_view_models::writeFile(path, text) ? path : QString();
}

all::ValueButton* valueButton(all::AurelGuiApplication& app, const char* name) {
    return app.window.cameraControl->findChild<all::ValueButton*>(QString::fromLatin1(name));
}

TEST(VulkanDepthControls, TheFocusFollowsTheSurfaceUnderThePointerUntilTheFocusButtonIsDragged) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    QWindow* view = app.window.renderWindow;
    // Away from the view while the model opens.
    ASSERT_TRUE(movePointer(app.window.cameraControl->mapToGlobal(QPoint(5, 5))));

    ASSERT_TRUE(app.openModel(writeModel(dir, framed_view_models::squareFacingTheFramedView(4.0f))));
    ASSERT_TRUE(app.shell.focusFollowsSurface()) << "on for a model the user opens";
    // The panel shows the framing's values.
    EXPECT_EQ(valueButton(app, "focusButton")->label->text(), QString::number(app.camera.focusPlane, 'f', 2));
    EXPECT_TRUE(valueButton(app, "disparityButton")
                    ->label->text()
                    .startsWith(QString::number(app.camera.eyeDisparity, 'f', 2)));

    // Closer: the framed focus plane now lies behind the square.
    sendWheel(view, {10, 10}, 2 * 120);
    const float depth = app.camera.radius;
    ASSERT_GT(std::abs(app.camera.focusPlane - depth), 0.2f * depth);

    // Onto the square in the left eye's half of the side-by-side view.
    ASSERT_TRUE(movePointer(view->mapToGlobal(QPoint(view->width() / 4, view->height() / 2))));
    ASSERT_TRUE(
        waitUntil([&] { return app.aurel->pickingLayer()->surfaceUnderCursor().has_value(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return std::abs(app.camera.focusPlane - depth) < 0.02f * depth; }, 30000))
        << app.camera.focusPlane << " for a surface at " << depth;
    ASSERT_TRUE(waitForFrames(app));
    EXPECT_NEAR(app.camera.focusPlane, depth, 0.02f * depth) << "it stays there";
    EXPECT_EQ(valueButton(app, "focusButton")->label->text(), QString::number(app.camera.focusPlane, 'f', 2));

    // A drag on the focus button takes the focus over.
    all::ValueButton* focus = valueButton(app, "focusButton");
    const QPoint from = focus->mapToGlobal(focus->rect().center());
    ASSERT_TRUE(dragPointer(from, from + QPoint(0, -20), 2,
                            [&](QPoint at) { return focus->lastPos == focus->mapFromGlobal(at); }));
    EXPECT_FALSE(app.shell.focusFollowsSurface());
    const float dragged = app.camera.focusPlane;
    EXPECT_GT(dragged, depth * 1.5f);
    ASSERT_TRUE(movePointer(view->mapToGlobal(QPoint(view->width() / 4, view->height() / 2))));
    ASSERT_TRUE(waitForFrames(app, 10));
    EXPECT_EQ(app.camera.focusPlane, dragged);

    // F turns it on again; with the pointer off the view the surface in its
    // middle counts, the square's centre.
    ASSERT_TRUE(movePointer(app.window.cameraControl->mapToGlobal(QPoint(5, 5))));
    sendKeyClick(&app.window, Qt::Key_F);
    ASSERT_TRUE(app.shell.focusFollowsSurface());
    EXPECT_TRUE(waitUntil([&] { return std::abs(app.camera.focusPlane - depth) < 0.02f * depth; }, 30000))
        << app.camera.focusPlane << " for a surface at " << depth;
}

} // namespace

namespace {

bool yellowish(QColor c) {
    return c.red() > 170 && c.green() > 130 && c.blue() < 110;
}

// Clicks at `point` of the 3D view through the X server, once the program's
// cursor stands on the surface there.
bool clickOnSurface(all::AurelGuiApplication& app, QPoint point) {
    QWindow* view = app.window.renderWindow;
    const std::optional<glm::vec3> expected = surfaceUnder(app, glm::vec2(point.x(), point.y()));
    if (!expected || !movePointer(view->mapToGlobal(point)))
        return false;
    if (!waitUntil(
            [&] {
                const std::optional<glm::vec3> cursor = app.aurel->pickingLayer()->surfaceUnderCursor();
                return cursor && glm::distance(*cursor, *expected) < 1e-3f;
            },
            30000))
        return false;
    const int before = app.shell.measurement().pointCount();
    return pressPointer() && releasePointer() &&
           waitUntil([&] { return app.shell.measurement().pointCount() != before; });
}

TEST(VulkanDepthControls, MeasuringABoxGivesItsEdgeLength) {
    // One picture of the whole scene: the pointer picks through the centre view, at full width.
    qputenv("DUOSCOPE_STEREO_OUTPUT", "anaglyph");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr float kWidth = 4.0f;
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(app.openModel(writeModel(dir, framed_view_models::boxAroundTheOrigin(kWidth, 1.0f, 1.0f))));
    ASSERT_TRUE(waitForFrames(app));
    const glm::vec2 size = viewSize(app);

    // The row through the front face (z = -0.5), and that face's ends on it.
    int row = int(size.y / 2);
    const auto onFront = [&](int x, int y) {
        const std::optional<glm::vec3> hit = surfaceUnder(app, glm::vec2(x, y));
        return hit && std::abs(hit->z + 0.5f) < 1e-3f;
    };
    while (row < int(size.y) - 1 && !onFront(int(size.x / 2), row))
        ++row;
    ASSERT_TRUE(onFront(int(size.x / 2), row));
    int left = int(size.x / 2);
    while (left > 0 && onFront(left - 1, row))
        --left;
    int right = int(size.x / 2);
    while (right < int(size.x) - 1 && onFront(right + 1, row))
        ++right;
    ASSERT_GT(right - left, int(size.x / 3)) << "the box should fill much of the view";

    ASSERT_TRUE(movePointer(app.window.renderWindow->mapToGlobal(QPoint(left, row))));
    sendKeyClick(&app.window, Qt::Key_M);
    ASSERT_TRUE(app.shell.measuring());
    const QPoint middle((left + right) / 2, row);
    const QImage before = grabFresh(app);

    // A pixel inside each end of the front face's edge.
    ASSERT_TRUE(clickOnSurface(app, QPoint(left + 1, row)));
    ASSERT_TRUE(clickOnSurface(app, QPoint(right - 1, row)));
    const std::optional<float> distance = app.shell.measurement().distance();
    ASSERT_TRUE(distance);
    EXPECT_NEAR(*distance, kWidth, kWidth * 0.005f);
    auto* shown = app.window.findChild<QLabel*>(QStringLiteral("measureMessage"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), all::distanceText(*distance));

    // The line is drawn along the edge; it was not there before.
    const QImage after = grabFresh(app);
    saveForInspection(after, QStringLiteral("vulkan_measure.png"));
    EXPECT_FALSE(yellowish(meanColor(before, QRectF(middle.x() - 1, middle.y() - 1, 3, 3))));
    EXPECT_TRUE(yellowish(meanColor(after, QRectF(middle.x() - 1, middle.y() - 1, 3, 3))))
        << meanColor(after, QRectF(middle.x() - 1, middle.y() - 1, 3, 3)).name().toStdString();

    // A third click starts again; Escape clears.
    ASSERT_TRUE(clickOnSurface(app, middle));
    EXPECT_EQ(app.shell.measurement().pointCount(), 1);
    EXPECT_FALSE(app.shell.measurement().distance());
    sendKeyClick(&app.window, Qt::Key_Escape);
    EXPECT_FALSE(app.shell.measuring());
    EXPECT_EQ(app.shell.measurement().pointCount(), 0);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(app.aurel->measureLine().transform->scale.get(), glm::vec3(0.0f));

    // The model's size, from the panel.
    auto* sizeButton = app.window.cameraControl->findChild<QPushButton*>(QStringLiteral("modelSizeButton"));
    ASSERT_NE(sizeButton, nullptr);
    sizeButton->click();
    EXPECT_EQ(app.viewMessage->text(), all::modelSizeText({{-2.0f, -0.5f, -0.5f}, {2.0f, 0.5f, 0.5f}}));
}

} // namespace

namespace {

TEST(VulkanDepthControls, CHoldsTheTerrainsParallaxWithinTheBudgetAndThePanelSaysSo) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    ASSERT_TRUE(waitForFrames(app));
    EXPECT_FALSE(app.shell.comfortBudgetEnabled()) << "the bundled terrain keeps its start values";

    // Far more disparity than is comfortable, dragged on the panel.
    all::ValueButton* disparity = valueButton(app, "disparityButton");
    // Twice across the button, to nearly the top of its range.
    const QPoint from = disparity->mapToGlobal(QPoint(4, 64));
    for (int drag = 0; drag < 2; ++drag)
        ASSERT_TRUE(dragPointer(from, from + QPoint(120, 0), 4, [&](QPoint at) {
            return disparity->lastPos == disparity->mapFromGlobal(at);
        }));
    const float asked = app.camera.eyeDisparity;
    ASSERT_GT(asked, 0.9f);

    sendKeyClick(&app.window, Qt::Key_C);
    ASSERT_TRUE(app.shell.comfortBudgetEnabled());
    EXPECT_TRUE(app.shell.disparityLimited());
    EXPECT_LT(app.camera.eyeDisparity, asked);
    EXPECT_TRUE(disparity->label->text().endsWith(QStringLiteral("limited")));
    ASSERT_TRUE(waitForFrames(app));

    // What the eyes see of the terrain, through the engine's own eye views.
    const glm::vec2 size = viewSize(app);
    const float eyeWidth = size.x / 2;
    float front = 0.0f;
    float behind = 0.0f;
    int seen = 0;
    for (int i = 1; i < 16; ++i)
        for (int j = 1; j < 16; ++j) {
            const std::optional<glm::vec3> surface =
                surfaceUnder(app, size * glm::vec2(i / 16.0f, j / 16.0f));
            if (!surface)
                continue;
            ++seen;
            const float parallax =
                (eyeImageX(app, *surface, true, eyeWidth) - eyeImageX(app, *surface, false, eyeWidth)) /
                eyeWidth;
            front = std::max(front, -parallax);
            behind = std::max(behind, parallax);
        }
    ASSERT_GT(seen, 50) << "the terrain should fill most of the view";
    EXPECT_LE(front, app.shell.budget.front * 1.001f);
    EXPECT_LE(behind, app.shell.budget.behind * 1.001f);
    // The nearest terrain in view comes close to its limit, or the
    // disparity would have been held lower than it needed.
    EXPECT_GT(std::max(front / app.shell.budget.front, behind / app.shell.budget.behind), 0.5f)
        << front << " in front, " << behind << " behind";

    // Off again: the disparity asked for is back.
    sendKeyClick(&app.window, Qt::Key_C);
    EXPECT_FALSE(app.shell.disparityLimited());
    EXPECT_FLOAT_EQ(app.camera.eyeDisparity, asked);
}

} // namespace
