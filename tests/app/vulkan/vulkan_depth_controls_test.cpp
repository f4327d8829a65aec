// The depth controls of the Vulkan program, driven as a user does: a model
// opened from disk, the pointer moved and the focus button dragged through the
// X server, the focus plane watched over rendered frames.
#include "common/camera_control.h"
#include "common/model_framing.h"
#include "common/value_button.h"
#include "framed_view_models.h"
#include "picking_application_layer.h"
#include "support/qt_input.h"
#include "support/x_pointer.h"
#include "vulkan_program.h"

#include <QLabel>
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
}

} // namespace
