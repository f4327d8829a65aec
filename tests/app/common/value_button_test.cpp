/*
 * Drags a small on-screen button with synthetic mouse input and compares three views of its
 * number: the value member, the label's two-decimal text and the argument of OnValueChanged. A
 * press is followed by one move that only sets the starting point, and the moves after it add
 * 0.005 of the range per pixel along the button's axis. The tests therefore put a short move
 * between the press and the drag they measure. A signal spy is attached after the button is shown,
 * so it counts what the drag causes.
 */
#include "common/value_button.h"
#include "support/qt_input.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using testing_support::sendMouseMove;
using testing_support::sendMousePress;
using testing_support::sendMouseRelease;

// Pointer input comes through the window system, so the button is on screen.
bool shown(QWidget& button) {
    button.show();
    // The window handle is null until a native window exists, so it is tested before isExposed().
    return testing_support::waitUntil(
        [&] { return button.windowHandle() && button.windowHandle()->isExposed(); });
}

// Needs at least one recorded signal, because last() has nothing to return from an empty spy;
// callers assert or expect the count first.
float lastEmitted(const QSignalSpy& spy) {
    return spy.last().at(0).toFloat();
}

TEST(ValueButtonTest, HorizontalDragOfHundredPixelsAddsHalfTheRange) {
    all::ValueButton button(QIcon(), true, {0.0f, 1.0f}, 0.06f);
    button.resize(128, 128);
    ASSERT_TRUE(shown(button));
    QSignalSpy changed(&button, &all::ValueButton::OnValueChanged);
    EXPECT_EQ(button.label->text(), "0.06");

    sendMousePress(&button, {10, 64});
    sendMouseMove(&button, {14, 64}); // only anchors the drag
    EXPECT_EQ(changed.count(), 0);
    // 100 px from the anchor at x = 14 add 100 x 0.005 x 1.0 = 0.5 to the initial 0.06.
    sendMouseMove(&button, {114, 64});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_NEAR(lastEmitted(changed), 0.56f, 1e-6f);
    EXPECT_EQ(button.label->text(), "0.56");

    // Vertical motion does not count for a horizontal button, up or down.
    sendMouseMove(&button, {114, 4});
    EXPECT_NEAR(lastEmitted(changed), 0.56f, 1e-6f);
    sendMouseMove(&button, {114, 124});
    ASSERT_EQ(changed.count(), 3);
    EXPECT_NEAR(lastEmitted(changed), 0.56f, 1e-6f);
    EXPECT_EQ(button.label->text(), "0.56");

    // Past the top the value stays at the limit and is still announced on every move.
    sendMouseMove(&button, {250, 64});
    sendMouseMove(&button, {260, 64});
    sendMouseMove(&button, {270, 64});
    // Signals 3 to 5 belong to x = 250, 260 and 270. The first would already give 0.06 + 236 x
    // 0.005 = 1.24, which is cut to 1.
    ASSERT_EQ(changed.count(), 6);
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(changed.at(i).at(0).toFloat(), 1.0f);
    EXPECT_EQ(button.label->text(), "1.00");
    sendMouseRelease(&button, {270, 64});
}

TEST(ValueButtonTest, UprightDragUpIncreasesAndDownDecreases) {
    all::ValueButton button(QIcon(), false, {0.5f, 100.0f}, 5.0f);
    button.resize(128, 128);
    ASSERT_TRUE(shown(button));
    QSignalSpy changed(&button, &all::ValueButton::OnValueChanged);
    EXPECT_EQ(button.label->text(), "5.00");

    sendMousePress(&button, {64, 65});
    sendMouseMove(&button, {64, 64});
    // Widget y grows downwards, so going from 64 to 54 raises the value by 99.5 x 0.05 = 4.975, to
    // 9.975.
    sendMouseMove(&button, {64, 54}); // 10 px up
    ASSERT_EQ(changed.count(), 1);
    EXPECT_NEAR(lastEmitted(changed), 5.0f + 99.5f * 10 * 0.005f, 1e-4f);

    sendMouseMove(&button, {64, 400}); // far down: stops at the minimum
    // Compared exactly, since a clamped value is the limit itself and not the result of a sum.
    EXPECT_EQ(lastEmitted(changed), 0.5f);
    EXPECT_EQ(button.label->text(), "0.50");
    sendMouseRelease(&button, {64, 400});
}

TEST(ValueButtonTest, ClickWithoutMovingChangesNothing) {
    all::ValueButton button(QIcon(), true, {0.0f, 1.0f}, 0.06f);
    button.resize(128, 128);
    ASSERT_TRUE(shown(button));
    QSignalSpy changed(&button, &all::ValueButton::OnValueChanged);
    sendMousePress(&button, {64, 64});
    sendMouseRelease(&button, {64, 64});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(button.value, 0.06f);
}

TEST(ValueButtonTest, EachDragStartsWithAnAnchoringMove) {
    all::ValueButton button(QIcon(), true, {0.0f, 1.0f}, 0.0f);
    button.resize(128, 128);
    ASSERT_TRUE(shown(button));
    QSignalSpy changed(&button, &all::ValueButton::OnValueChanged);
    sendMousePress(&button, {1, 64});
    sendMouseMove(&button, {0, 64});
    // 20 px from the anchor at x = 0 make 0.1; the first move after the press sent nothing.
    sendMouseMove(&button, {20, 64});
    sendMouseRelease(&button, {20, 64});
    EXPECT_NEAR(button.value, 0.1f, 1e-6f);

    // A new press far away must not count the jump from the old position.
    sendMousePress(&button, {99, 64});
    // Counted from the old end at x = 20, this move would add 80 x 0.005 = 0.4.
    sendMouseMove(&button, {100, 64});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NEAR(button.value, 0.1f, 1e-6f);
    sendMouseRelease(&button, {100, 64});
}

TEST(ValueButtonTest, MovesWithoutTheLeftButtonAreIgnored) {
    all::ValueButton button(QIcon(), true, {0.0f, 1.0f}, 0.5f);
    button.resize(128, 128);
    ASSERT_TRUE(shown(button));
    QSignalSpy changed(&button, &all::ValueButton::OnValueChanged);
    sendMousePress(&button, {1, 64}, Qt::RightButton);
    sendMouseMove(&button, {0, 64}, Qt::RightButton);
    sendMouseMove(&button, {50, 64}, Qt::RightButton);
    sendMouseMove(&button, {90, 64}, Qt::NoButton);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(button.value, 0.5f);
}

} // namespace
