// The depth controls of the Qt 3D program, driven as a user does: a model
// opened from disk, the pointer moved and the focus button dragged through the
// X server, the focus plane watched over rendered frames. A program of its
// own: Qt 3D's scene loader finishes in one QApplication per process only.
#include "common/camera_control.h"
#include "common/value_button.h"
#include "frame_counter.h"
#include "framed_view_models.h"
#include "picker.h"
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "support/qt_input.h"
#include "support/x_pointer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

all::ValueButton* valueButton(all::Qt3DGuiApplication& app, const char* name) {
    return app.window.cameraControl->findChild<all::ValueButton*>(QString::fromLatin1(name));
}

TEST(Qt3DDepthControls, TheFocusFollowsTheSurfaceUnderThePointerUntilTheFocusButtonIsDragged) {
    qunsetenv("DUOSCOPE_STEREO_OUTPUT");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("square.obj"));
    ASSERT_TRUE(framed_view_models::writeFile(path, framed_view_models::squareFacingTheFramedView(4.0f)));

    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;
    ASSERT_TRUE(waitUntil([&] { return app.window.isVisible() && app.window.renderWindow->isExposed(); }));
    QWindow* view = app.window.renderWindow;
    qt3d_testing::FrameCounter frames(app.qt3d->root());
    // Away from the view while the model opens.
    ASSERT_TRUE(movePointer(app.window.cameraControl->mapToGlobal(QPoint(5, 5))));

    QSignalSpy loaded(&*app.qt3d, &Qt3DImpl::modelLoaded);
    app.openFile(path, all::CommandLine::FileKind::Model);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0 && app.shell.focusFollowsSurface(); }, 30000));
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
    ASSERT_TRUE(waitUntil([&] { return app.qt3d->picker()->surface().has_value(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return std::abs(app.camera.focusPlane - depth) < 0.02f * depth; }, 30000))
        << app.camera.focusPlane << " for a surface at " << depth;
    ASSERT_TRUE(frames.waitForFrames());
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
    ASSERT_TRUE(frames.waitForFrames(10));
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
