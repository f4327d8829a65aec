// The application object builds its own QApplication, so this program has no
// shared Qt main: each test makes one application object from its own argc/argv.
#include "common/camera_control.h"
#include "program_under_test.h"
#include "support/qt_input.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Owns argc/argv for as long as the QApplication inside the object refers to them.
struct ApplicationUnderTest : ProgramUnderTest {

    bool waitForView() {
        return waitUntil([this] { return app.window.isVisible() && app.window.renderWindow->isExposed(); });
    }
};

TEST(Qt3DGuiApplicationTest, LookAndLayoutOfTheMainWindow) {
    ApplicationUnderTest t;
    ASSERT_TRUE(t.waitForView());
    all::Qt3DGuiApplication& app = t.app;

    EXPECT_EQ(QApplication::applicationName(), "Halden Demo - v0.0.1 - ");
    EXPECT_EQ(QApplication::applicationVersion(), "0.1.0");
    // No title is set: the window system shows the application name in the title bar.
    EXPECT_TRUE(app.window.windowTitle().isEmpty());
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-root", "-tree"});
    ASSERT_TRUE(xwininfo.waitForFinished(10000));
    const QString tree = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const QString id = "0x" + QString::number(app.window.winId(), 16);
    EXPECT_TRUE(tree.contains(id + " \"Halden Demo - v0.0.1 - \"")) << tree.toStdString();
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), QColor(53, 53, 53));
    EXPECT_EQ(palette.color(QPalette::Base), QColor(25, 25, 25));
    EXPECT_EQ(palette.color(QPalette::Highlight), QColor(42, 130, 218));
    EXPECT_EQ(palette.color(QPalette::HighlightedText), QColor(Qt::black));

    auto* dock = app.window.findChild<QDockWidget*>();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(app.window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetClosable);
    EXPECT_TRUE(app.qt3d.has_value());
    EXPECT_EQ(app.window.renderWindow, app.qt3d->renderWindow());
}

TEST(Qt3DGuiApplicationTest, RunsWithoutTheSpaceMouseLibrary) {
    // This program's environment has no navigation library on the search path.
    ApplicationUnderTest t;
    ASSERT_TRUE(t.waitForView());
    EXPECT_FALSE(t.app.navlib.isConnected());
    ASSERT_EQ(t.app.navlib.actions.size(), 2) << "the actions are still remembered";
    EXPECT_EQ(t.app.navlib.actions.first()->text(), "Load Model");
    EXPECT_EQ(t.app.navlib.actions.at(1)->text(), "Open Photo");
}

TEST(Qt3DGuiApplicationTest, ClosingTheMainWindowShutsDownOnceWithExecsCode) {
    ApplicationUnderTest t;
    ASSERT_TRUE(t.waitForView());
    QSignalSpy closed(&t.app.watcher, &WindowDestructionWatcher::OnClose);

    QTimer::singleShot(0, &t.app.window, [&] { t.app.window.close(); });
    const int code = QApplication::exec();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(t.app.qt3d.has_value()) << "the 3D part goes while the loop still runs";
    EXPECT_FALSE(t.app.window.isVisible());
}

TEST(Qt3DGuiApplicationTest, PanelCloseButtonEndsTheProgram) {
    ApplicationUnderTest t;
    ASSERT_TRUE(t.waitForView());
    QSignalSpy closed(&t.app.watcher, &WindowDestructionWatcher::OnClose);
    auto* closeButton = t.app.window.cameraControl->findChild<QPushButton*>("closeButton");
    ASSERT_NE(closeButton, nullptr);

    QTimer::singleShot(0, closeButton, [closeButton] {
        sendMousePress(closeButton, closeButton->rect().center());
        sendMouseRelease(closeButton, closeButton->rect().center());
    });
    // Would hang until the timeout if the posted close never arrived.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(closed.count(), 1);
}

TEST(Qt3DGuiApplicationTest, InputReachesTheCamera) {
    ApplicationUnderTest t;
    ASSERT_TRUE(t.waitForView());
    all::Qt3DGuiApplication& app = t.app;
    QWindow* view = app.window.renderWindow;

    EXPECT_FALSE(app.camera.viewShearEnabled);
    // Without the shear the eye views only translate the centre view.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(app.camera.leftViewMatrix[c][r], app.camera.centerViewMatrix[c][r], 1e-6f);

    // Drag on the 3D view orbits, continuing from the start view (from the side).
    const glm::vec3 start(app.camera.transform[3]);
    // The press a pixel off: the window system reports no move that goes nowhere.
    sendMousePress(view, {99, 100});
    sendMouseMove(view, {100, 100});
    EXPECT_NEAR(glm::distance(glm::vec3(app.camera.transform[3]), start), 0.0f, 1e-4f)
        << "the first drag step must not jump to another view";
    sendMouseMove(view, {130, 100});
    sendMouseRelease(view, {130, 100});
    EXPECT_NEAR(app.camera.azimuth, std::atan2(start.z, start.x) + 0.3f, 1e-5f);
    EXPECT_NEAR(app.camera.transform[3].y, start.y, 1e-4f);
    EXPECT_FALSE(app.dragging);

    // Wheel zooms.
    sendWheel(view, {100, 100}, 240);
    EXPECT_NEAR(app.camera.radius, glm::length(start) - 2.4f, 1e-4f);
    EXPECT_NEAR(glm::length(glm::vec3(app.camera.transform[3])), glm::length(start) - 2.4f, 1e-3f);

    // Panel drags set disparity and focus and refresh the eye views.
    QSignalSpy viewChanged(&app.camera, &all::StereoCamera::OnViewChanged);
    auto* disparity = app.window.cameraControl->findChild<QPushButton*>("disparityButton");
    sendMousePress(disparity, {9, 64});
    sendMouseMove(disparity, {10, 64});
    sendMouseMove(disparity, {50, 64});
    sendMouseRelease(disparity, {50, 64});
    EXPECT_NEAR(app.camera.eyeDisparity, 0.26f, 1e-6f);
    EXPECT_EQ(viewChanged.count(), 1);

    auto* focus = app.window.cameraControl->findChild<QPushButton*>("focusButton");
    sendMousePress(focus, {64, 65});
    sendMouseMove(focus, {64, 64});
    sendMouseMove(focus, {64, 60});
    sendMouseRelease(focus, {64, 60});
    // The button showed the camera's focus, and the drag goes on from it.
    EXPECT_NEAR(app.camera.focusPlane, 10.0f + 4 * 0.4975f, 1e-4f);
    EXPECT_EQ(viewChanged.count(), 2);
}

TEST(Qt3DGuiApplicationTest, SpaceTogglesTheCursorOnceWithTheFocusOnThePanelOrOnThe3DView) {
    ApplicationUnderTest t;
    ASSERT_TRUE(t.waitForView());
    all::Qt3DGuiApplication& app = t.app;
    app.window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return app.window.isActiveWindow(); }));

    auto* button = app.window.cameraControl->findChild<QPushButton*>("disparityButton");
    ASSERT_NE(button, nullptr);
    button->setFocus();
    ASSERT_TRUE(waitUntil([button] { return button->hasFocus(); }));
    sendKeyClick(&app.window, Qt::Key_Space);
    EXPECT_FALSE(app.window.cursorVisible) << "focus on a panel button";

    app.window.renderWindow->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == app.window.renderWindow; }));
    sendKeyClick(&app.window, Qt::Key_Space);
    EXPECT_TRUE(app.window.cursorVisible) << "focus on the 3D view";
}

TEST(Qt3DGuiApplicationTest, ViewSizeDrivesTheAspectRatio) {
    ApplicationUnderTest t;
    ASSERT_TRUE(t.waitForView());
    all::Qt3DGuiApplication& app = t.app;
    QWindow* view = app.window.renderWindow;
    EXPECT_NEAR(app.camera.aspectRatio, float(view->width()) / float(view->height()), 1e-5f);

    // The floating panel no longer holds the main window at its height.
    auto* dock = app.window.findChild<QDockWidget*>();
    dock->setFloating(true);
    ASSERT_TRUE(waitUntil([&] { return dock->windowHandle() && dock->windowHandle()->isExposed(); }));
    QSignalSpy projectionChanged(&app.camera, &all::StereoCamera::OnProjectionChanged);
    // The window system confirms a new size a little later than Qt records it.
    const auto aspectFollows = [&](float expected) {
        return waitUntil([&] { return std::abs(app.camera.aspectRatio - expected) < 1e-5f; });
    };

    // Only the height changes: the 3D view's own height signal must reach the camera.
    const int width = view->width();
    app.window.resize(app.window.width(), 500);
    EXPECT_TRUE(aspectFollows(float(width) / 500.0f)) << app.camera.aspectRatio;
    EXPECT_EQ(view->size(), QSize(width, 500));
    EXPECT_GE(projectionChanged.count(), 1);

    // Only the width changes.
    app.window.resize(700, 500);
    EXPECT_TRUE(aspectFollows(700.0f / 500.0f)) << app.camera.aspectRatio;
    EXPECT_EQ(view->size(), QSize(700, 500));
    EXPECT_NEAR(app.camera.projectionMatrix[0][0], app.camera.projectionMatrix[1][1] / app.camera.aspectRatio,
                1e-4f);
}

} // namespace
