#include "qwindow_extent_watcher.h"

#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

// The render targets re-create for what the watcher reports; a minimised
// window must read as empty so that no swapchain is rebuilt for it, and its
// size must come back with it.
TEST(QWindowExtentWatcher, ReportsTheWindowSizeAndNothingWhileMinimised) {
    QWindow window;
    window.resize(321, 123);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const all::QWindowExtentWatcher watcher(&window);
    const double ratio = window.screen()->devicePixelRatio();
    EXPECT_EQ(watcher.width(), static_cast<uint32_t>(std::ceil(321 * ratio)));
    EXPECT_EQ(watcher.height(), static_cast<uint32_t>(std::ceil(123 * ratio)));
    EXPECT_EQ(watcher.scaleFactor(), 1.0f);

    window.showMinimized();
    EXPECT_EQ(watcher.width(), 0u);
    EXPECT_EQ(watcher.height(), 0u);

    window.showNormal();
    EXPECT_EQ(watcher.width(), static_cast<uint32_t>(std::ceil(321 * ratio)));
}

// The 3D view sits inside the main window; minimising is done to the main window.
TEST(QWindowExtentWatcher, AnEmbeddedWindowReadsAsEmptyWhileItsTopLevelIsMinimised) {
    QWindow topLevel;
    topLevel.resize(300, 200);
    auto* view = new QWindow(&topLevel);
    view->resize(120, 80);
    topLevel.show();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&topLevel));
    const all::QWindowExtentWatcher watcher(view);
    EXPECT_GT(watcher.width(), 0u);

    topLevel.showMinimized();
    EXPECT_EQ(watcher.width(), 0u);
    EXPECT_EQ(watcher.height(), 0u);

    topLevel.showNormal();
    EXPECT_GT(watcher.height(), 0u);
}

TEST(QWindowExtentWatcher, AWindowThatIsGoneReadsAsEmpty) {
    auto window = std::make_unique<QWindow>();
    window->resize(50, 40);
    const all::QWindowExtentWatcher watcher(window.get());
    window.reset();
    EXPECT_EQ(watcher.width(), 0u);
    EXPECT_EQ(watcher.height(), 0u);
}
