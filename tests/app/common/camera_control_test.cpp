/*
 * Drives the camera panel with synthetic mouse events and checks how its buttons look, what they
 * hold and what the panel emits. The fixture builds and shows a new panel for each test, so a
 * dragged value or a toggled state cannot leak into the next one. Tests look buttons up by object
 * name, send them press, move and release events, and read the outcome from signal spies, which
 * must be attached before the events because a spy records only later emissions.
 */
#include "common/camera_control.h"
#include "common/value_button.h"
#include "support/qt_input.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using testing_support::sendMouseMove;
using testing_support::sendMousePress;
using testing_support::sendMouseRelease;

// Press and release share one point inside the button, because a push button does not count a
// release outside it as a click.
void click(QPushButton* button) {
    const QPoint centre = button->rect().center();
    sendMousePress(button, centre);
    sendMouseRelease(button, centre);
}

class CameraControlTest : public ::testing::Test {
protected:
    void SetUp() override { panel.show(); }

    // Searches the panel's descendants; the result is null when no button has that name, so the
    // names here must follow the panel's.
    QPushButton* button(const char* name) { return panel.findChild<QPushButton*>(name); }

    all::CameraControl panel;
};

TEST_F(CameraControlTest, SixSquareButtonsWithTheStartValues) {
    auto buttons = panel.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    // The open-photo and model-size buttons are the narrow text buttons.
    ASSERT_EQ(buttons.removeAll(button("openPhotoButton")), 1);
    // removeAll returns how many entries it took out, so 1 proves the button is a direct child of
    // the panel.
    ASSERT_EQ(buttons.removeAll(button("modelSizeButton")), 1);
    ASSERT_EQ(buttons.size(), 6);
    for (QPushButton* b : buttons) {
        // 128 px of content; the style sheet's border comes on top of it.
        EXPECT_EQ(b->width(), b->height()) << b->objectName().toStdString();
        EXPECT_GE(b->width(), 128);
        EXPECT_EQ(b->iconSize(), QSize(128, 128));
        EXPECT_TRUE(b->isFlat());
        EXPECT_TRUE(b->text().isEmpty());
    }
    auto* disparity = panel.findChild<all::ValueButton*>("disparityButton");
    auto* focus = panel.findChild<all::ValueButton*>("focusButton");
    ASSERT_TRUE(disparity && focus);
    EXPECT_EQ(disparity->value, 0.06f);
    EXPECT_TRUE(disparity->horizontal);
    EXPECT_EQ(focus->value, 5.0f);
    EXPECT_FALSE(focus->horizontal);
    EXPECT_EQ(focus->minimum, 0.5f);
    EXPECT_EQ(focus->maximum, 100.0f);
    EXPECT_EQ(focus->label->text(), "5.00");
}

TEST_F(CameraControlTest, IconButtonsForwardTheirClicks) {
    QSignalSpy image(&panel, &all::CameraControl::OnLoadImage);
    QSignalSpy model(&panel, &all::CameraControl::OnLoadModel);
    QSignalSpy close(&panel, &all::CameraControl::OnClose);
    QSignalSpy openPhoto(&panel, &all::CameraControl::OnOpenPhoto);
    QSignalSpy modelSize(&panel, &all::CameraControl::OnShowModelSize);
    click(button("imageButton"));
    click(button("modelButton"));
    click(button("closeButton"));
    click(button("openPhotoButton"));
    click(button("modelSizeButton"));
    EXPECT_EQ(image.count(), 1);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(openPhoto.count(), 1);
    EXPECT_EQ(modelSize.count(), 1);
}

TEST_F(CameraControlTest, CursorButtonStartsCheckedAndReportsEachNewState) {
    QPushButton* cursor = button("cursorButton");
    EXPECT_TRUE(cursor->isCheckable());
    EXPECT_TRUE(cursor->isChecked());
    QSignalSpy toggled(&panel, &all::CameraControl::OnToggleCursor);
    click(cursor);
    click(cursor);
    ASSERT_EQ(toggled.count(), 2);
    // The first index picks the emission, the second its argument: from checked, one click gives
    // false and the next true.
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(toggled.at(1).at(0).toBool());
}

TEST_F(CameraControlTest, ValueDragsReachThePanelSignals) {
    QSignalSpy disparity(&panel, &all::CameraControl::OnEyeDisparityChanged);
    QSignalSpy focus(&panel, &all::CameraControl::OnFocusPlaneChanged);
    QPushButton* disparityButton = button("disparityButton");
    sendMousePress(disparityButton, {9, 64});
    sendMouseMove(disparityButton, {10, 64});
    sendMouseMove(disparityButton, {30, 64});
    sendMouseRelease(disparityButton, {30, 64});
    ASSERT_EQ(disparity.count(), 1);
    // The move from x 10 to 30 adds 20 * 0.005 = 0.1 to 0.06; the first move, from 9 to 10, adds
    // nothing and emits nothing.
    EXPECT_NEAR(disparity.at(0).at(0).toFloat(), 0.16f, 1e-6f);
    EXPECT_EQ(focus.count(), 0);

    QPushButton* focusButton = button("focusButton");
    sendMousePress(focusButton, {64, 65});
    sendMouseMove(focusButton, {64, 64});
    sendMouseMove(focusButton, {64, 63});
    sendMouseRelease(focusButton, {64, 63});
    ASSERT_EQ(focus.count(), 1);
    // One pixel upwards adds 0.005 of the range: (100 - 0.5) * 0.005 = 0.4975 on top of 5.
    EXPECT_NEAR(focus.at(0).at(0).toFloat(), 5.4975f, 1e-4f);
}

} // namespace
