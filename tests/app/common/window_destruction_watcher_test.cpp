/*
 * Sends keys, mouse, wheel and close events to a real main window with an embedded render window,
 * and checks what the watcher signals and what changes on the window. The fixture gives each test
 * its own windows and watcher and waits until they are on screen. One key press can pass several
 * objects on its way, so the tests count signals or check that a toggle happened once. The first
 * close of the watched window ends the reporting, and the last tests check that later events and
 * other windows cause no signal.
 */
#include "common/camera_control.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"
#include "support/qt_input.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace testing_support;

// GoogleTest builds a new fixture for each test, so full screen, the hidden cursor or a closed
// window do not carry over to the next one.
class WindowDestructionWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        window.show();
        // A fatal failure in SetUp keeps the test body from running, so no test sends input to a
        // window that never appeared.
        ASSERT_TRUE(waitUntil([this] { return window.isVisible() && renderWindow->isExposed(); }));
    }

    // The order of these members matters: the main window takes the render window's pointer and
    // the watcher takes the main window's. Destruction runs the other way, so the watcher goes
    // before the window it points to.
    QWindow* renderWindow = new QWindow; // adopted by the main window's container
    all::Window window{renderWindow};
    WindowDestructionWatcher watcher{&window};
};

TEST_F(WindowDestructionWatcherTest, FullScreenKeys) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool startFullScreen;
        bool expectFullScreen;
    };
    // Alt with the main Return key is what counts, and Shift may be held as well. The keypad's
    // Enter is a different Qt key and is left alone even with Alt.
    const Case cases[] = {
        {"Alt+Return enters full screen", Qt::Key_Return, Qt::AltModifier, false, true},
        {"Alt+Shift+Return as well", Qt::Key_Return, Qt::AltModifier | Qt::ShiftModifier, false, true},
        {"Return alone does nothing", Qt::Key_Return, Qt::NoModifier, false, false},
        {"keypad Enter with Alt does nothing", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, false,
         false},
        {"Escape leaves full screen", Qt::Key_Escape, Qt::NoModifier, true, false},
        {"Escape in a normal window does nothing", Qt::Key_Escape, Qt::NoModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, so a case does not depend on the state the previous one left behind.
        window.setWindowState(c.startFullScreen ? Qt::WindowFullScreen : Qt::WindowNoState);
        sendKeyClick(&window, c.key, c.modifiers);
        EXPECT_EQ(window.isFullScreen(), c.expectFullScreen);
        EXPECT_TRUE(window.isVisible()) << "no key closes the window";
    }
    window.setWindowState(Qt::WindowNoState);
}

TEST_F(WindowDestructionWatcherTest, OutputAndEyeKeysSignalOncePerPressWithoutModifiers) {
    QSignalSpy cycle(&watcher, &WindowDestructionWatcher::OnCycleStereoOutput);
    QSignalSpy swap(&watcher, &WindowDestructionWatcher::OnSwapEyes);
    QSignalSpy viewerKey(&watcher, &WindowDestructionWatcher::OnViewerKey);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int cycles, swaps, viewerKeys;
    };
    // Shift leaves all three signals as they are, while Control, Alt and Meta silence them in the
    // cases that use them. O and E also count as viewer keys, so a plain O gives one cycle and one
    // viewer key.
    const Case cases[] = {
        {Qt::Key_O, Qt::NoModifier, 1, 0, 1},    {Qt::Key_E, Qt::NoModifier, 0, 1, 1},
        {Qt::Key_O, Qt::ShiftModifier, 1, 0, 1}, {Qt::Key_O, Qt::ControlModifier, 0, 0, 0},
        {Qt::Key_E, Qt::AltModifier, 0, 0, 0},   {Qt::Key_Space, Qt::NoModifier, 0, 0, 1},
        {Qt::Key_F, Qt::NoModifier, 0, 0, 1},    {Qt::Key_M, Qt::MetaModifier, 0, 0, 0},
    };
    // Also with the focus on a panel button: the key passes the filter at the
    // window, the button and its parents, and must act once.
    window.cameraControl->findChild<QPushButton*>("disparityButton")->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // The spies gather across the whole test; without clearing, the second case would also
        // count the first case's signals.
        cycle.clear();
        swap.clear();
        viewerKey.clear();
        sendKeyClick(&window, c.key, c.modifiers);
        EXPECT_EQ(cycle.count(), c.cycles);
        EXPECT_EQ(swap.count(), c.swaps);
        // Asserted, not just expected, because the next check reads the first recorded signal and
        // needs it to exist.
        ASSERT_EQ(viewerKey.count(), c.viewerKeys);
        if (c.viewerKeys > 0) {
            EXPECT_EQ(viewerKey.at(0).at(0).toInt(), int(c.key));
        }
    }
    sendKeyClick(&window, Qt::Key_Space); // the case above hid the cursor
}

TEST_F(WindowDestructionWatcherTest, SpaceTogglesTheBlankCursor) {
    EXPECT_TRUE(window.cursorVisible);
    sendKeyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(window.cursorVisible);
    // The flag and the cursor's real shape are checked separately, so a flag that changes without
    // the cursor is noticed.
    EXPECT_EQ(window.cursor().shape(), Qt::BlankCursor);
    sendKeyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(window.cursorVisible);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowDestructionWatcherTest, SpaceOnAFocusedPanelButtonTogglesOnceAndStillReachesTheButton) {
    auto* button = window.cameraControl->findChild<QPushButton*>("imageButton");
    ASSERT_NE(button, nullptr);
    // A widget has the keyboard focus only while its window is active, so the activation is
    // awaited before the button is asked to take the focus.
    window.activateWindow();
    ASSERT_TRUE(waitUntil([this] { return window.isActiveWindow(); }));
    button->setFocus();
    ASSERT_TRUE(waitUntil([button] { return button->hasFocus(); }));
    QSignalSpy clicked(button, &QPushButton::clicked);
    // A focused QPushButton clicks on Space by itself. One click together with a hidden cursor
    // shows that the watcher acted and still let the key through; acting twice would have made the
    // cursor visible again.
    sendKeyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(window.cursorVisible);
    EXPECT_EQ(clicked.count(), 1) << "the button should still get the key";
    sendKeyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(window.cursorVisible);
}

TEST_F(WindowDestructionWatcherTest, KeysWithTheFocusInTheRenderWindowActOnce) {
    // The render window is a QWindow and not a widget, so it gets the focus by requestActivate().
    // The window system grants that later, hence the wait.
    renderWindow->requestActivate();
    ASSERT_TRUE(waitUntil([this] { return QGuiApplication::focusWindow() == renderWindow; }));
    sendKeyClick(&window, Qt::Key_Space);
    // Two toggles for one press would cancel out and leave the cursor visible, so this also proves
    // that the key acted once.
    EXPECT_FALSE(window.cursorVisible);
    sendKeyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(window.cursorVisible);

    sendKeyClick(&window, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(window.isFullScreen());
    // The focus is requested again after the switch to full screen, so that Escape too is tried
    // with the focus in the render window.
    renderWindow->requestActivate();
    ASSERT_TRUE(waitUntil([this] { return QGuiApplication::focusWindow() == renderWindow; }));
    sendKeyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isFullScreen());
}

TEST_F(WindowDestructionWatcherTest, ReportsMouseAndWheelOfTheRenderWindowOnly) {
    // The pointer comes to rest where the press happens before anything is recorded.
    sendMouseMove(renderWindow, {10, 10}, Qt::NoButton);
    std::vector<QEvent::Type> mouse;
    int wheel = 0;
    QObject::connect(&watcher, &WindowDestructionWatcher::OnMouseEvent,
                     [&](QMouseEvent* event) { mouse.push_back(event->type()); });
    QObject::connect(&watcher, &WindowDestructionWatcher::OnScroll, [&](QWheelEvent*) { ++wheel; });

    sendMousePress(renderWindow, {10, 10});
    sendMouseMove(renderWindow, {20, 10});
    sendMouseRelease(renderWindow, {20, 10});
    sendWheel(renderWindow, {20, 10}, 120);
    // Comparing the whole list checks the order and the number of events together; a repeated
    // press or a stray move would make it differ.
    EXPECT_EQ(mouse, (std::vector{QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}));
    EXPECT_EQ(wheel, 1);

    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(20, 10), QPointF(20, 10), QPointF(20, 10),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the count can be read at once.
    QCoreApplication::sendEvent(renderWindow, &doubleClick);
    EXPECT_EQ(mouse.size(), 3u) << "double clicks are not reported";

    auto* panelButton = window.cameraControl->findChild<QPushButton*>("disparityButton");
    // The same gestures as before, now on the panel: both counts must stay where the render
    // window's input left them, at 3 and 1.
    sendMousePress(panelButton, {10, 10});
    sendMouseMove(panelButton, {30, 10});
    sendMouseRelease(panelButton, {30, 10});
    sendWheel(panelButton, {30, 10}, 120);
    sendMouseMove(window.cameraControl, {2, 2}, Qt::NoButton);
    EXPECT_EQ(mouse.size(), 3u);
    EXPECT_EQ(wheel, 1);
}

TEST_F(WindowDestructionWatcherTest, ClosingTheMainWindowIsReportedOnceAndEndsWatching) {
    QSignalSpy closed(&watcher, &WindowDestructionWatcher::OnClose);
    int mouse = 0;
    QObject::connect(&watcher, &WindowDestructionWatcher::OnMouseEvent, [&](QMouseEvent*) { ++mouse; });
    // close() delivers its event synchronously, so the signal has been counted and the window
    // hidden by the time it returns.
    window.close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.isVisible()) << "the close event is not swallowed";

    // The same window is shown and closed a second time; the count of 1 checked below covers both
    // closes.
    window.show();
    window.close();
    // A closed window gets nothing from the window system; this event comes
    // through the application's filters alone, where the watcher would see it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(renderWindow, &press);
    // With a watcher still at work this would hide the cursor, which is checked at the end.
    sendKeyClick(&window, Qt::Key_Space);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(mouse, 0);
    EXPECT_TRUE(window.cursorVisible);
}

TEST_F(WindowDestructionWatcherTest, ClosingAnotherWindowIsNotReported) {
    QSignalSpy closed(&watcher, &WindowDestructionWatcher::OnClose);
    // A second top-level widget in the same application, which the watcher was not given.
    QWidget other;
    other.show();
    other.close();
    EXPECT_EQ(closed.count(), 0);
}

} // namespace
