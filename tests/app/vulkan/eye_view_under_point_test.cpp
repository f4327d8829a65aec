/*
 * Checks which eye's image lies under a window point, and which part of the window that image
 * fills, for a 400 by 200 window. One table of cases feeds both tests: the first takes its
 * expectations as written, the second passes the swap flag and derives the expected eye from the
 * same rows.
 */
#include "eye_view_under_point.h"

#include <gtest/gtest.h>

using all::EyeView;
using all::PickEye;
using all::StereoViewLayout;

namespace {

struct Case {
    const char* name;
    StereoViewLayout layout;
    // A point on the dividing line belongs to the second half: x = 199 is still left, x = 200
    // already right.
    glm::vec2 point;
    // Offset, then size: the lower half is {0, 100, 400, 100}, so y grows downwards.
    glm::vec4 viewport;
    // The eye expected without swapping.
    PickEye eye;
};

// A 400 × 200 window.
const Case kCases[] = {
    {"centre", StereoViewLayout::Centre, {300, 50}, {0, 0, 400, 200}, PickEye::Centre},
    {"side by side, left half", StereoViewLayout::SideBySide, {199, 50}, {0, 0, 200, 200}, PickEye::Left},
    {"side by side, on the middle line",
     StereoViewLayout::SideBySide,
     {200, 50},
     {200, 0, 200, 200},
     PickEye::Right},
    {"side by side, right half",
     StereoViewLayout::SideBySide,
     {390, 190},
     {200, 0, 200, 200},
     PickEye::Right},
    {"top bottom, top half", StereoViewLayout::TopBottom, {390, 99}, {0, 0, 400, 100}, PickEye::Left},
    {"top bottom, bottom half", StereoViewLayout::TopBottom, {10, 100}, {0, 100, 400, 100}, PickEye::Right},
    {"left eye only", StereoViewLayout::LeftEye, {390, 190}, {0, 0, 400, 200}, PickEye::Left},
    {"right eye only", StereoViewLayout::RightEye, {10, 10}, {0, 0, 400, 200}, PickEye::Right},
};

} // namespace

TEST(EyeViewUnderPoint, FindsTheEyeImageAndItsPartOfTheWindow) {
    for (const Case& c : kCases) {
        const EyeView view = all::eyeViewUnderPoint(c.layout, c.point, {400, 200});
        EXPECT_EQ(view.eye, c.eye) << c.name;
        EXPECT_EQ(view.viewport, c.viewport) << c.name;
    }
}

TEST(EyeViewUnderPoint, SwappedEyesKeepThePlacesAndTradeTheEyes) {
    for (const Case& c : kCases) {
        const EyeView view = all::eyeViewUnderPoint(c.layout, c.point, {400, 200}, true);
        // Centre has no counterpart and stays; {199, 50} side by side now expects Right, still in
        // {0, 0, 200, 200}.
        const PickEye swapped = c.eye == PickEye::Left    ? PickEye::Right
                                : c.eye == PickEye::Right ? PickEye::Left
                                                          : PickEye::Centre;
        EXPECT_EQ(view.eye, swapped) << c.name;
        EXPECT_EQ(view.viewport, c.viewport) << c.name;
    }
}
