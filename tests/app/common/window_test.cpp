/*
 * Checks how the main window is put together before it is ever shown: its size, the camera dock on
 * the right and the embedded render window.
 */
#include "common/camera_control.h"
#include "common/window.h"

#include <QDockWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(WindowTest, DockAndCentralViewAsLaidOut) {
    // Not deleted here, because the window takes it over by embedding it.
    auto* renderWindow = new QWindow;
    all::Window window(renderWindow);
    EXPECT_EQ(window.renderWindow, renderWindow);
    EXPECT_TRUE(window.cursorVisible);
    EXPECT_EQ(window.size(), QSize(1920, 1080));
    EXPECT_TRUE(window.windowTitle().isEmpty());

    auto* dock = window.findChild<QDockWidget*>();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Camera");
    EXPECT_EQ(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // DockWidgetClosable is absent, so the user cannot close the panel.
    EXPECT_EQ(dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    EXPECT_EQ(dock->widget(), window.cameraControl);

    ASSERT_NE(window.centralWidget(), nullptr);
    EXPECT_NE(renderWindow->parent(), nullptr) << "the render window should be embedded, not a top-level";
}

} // namespace
