/*
 * Finds which eye's image lies under a window point and the rectangle that image fills. shownEye
 * answers for the usual order, left eye first; eyeViewUnderPoint then exchanges the eyes if asked.
 * Neither keeps any state.
 */
#include "eye_view_under_point.h"

namespace all {

namespace {

EyeView shownEye(StereoViewLayout layout, glm::vec2 point, glm::vec2 windowSize) {
    const float w = windowSize.x;
    const float h = windowSize.y;
    switch (layout) {
    case StereoViewLayout::SideBySide:
        if (point.x < w / 2.0f)
            return {{0.0f, 0.0f, w / 2.0f, h}, PickEye::Left};
        return {{w / 2.0f, 0.0f, w / 2.0f, h}, PickEye::Right};
    case StereoViewLayout::TopBottom:
        if (point.y < h / 2.0f)
            return {{0.0f, 0.0f, w, h / 2.0f}, PickEye::Left};
        return {{0.0f, h / 2.0f, w, h / 2.0f}, PickEye::Right};
    case StereoViewLayout::SideBySideFull:
        // The frame is as wide as the window but centred on its half. With w = 800 the left one
        // spans -200 to 600 around 200, the right one 200 to 1000 around 600.
        if (point.x < w / 2.0f)
            return {{-w / 4.0f, 0.0f, w, h}, PickEye::Left};
        return {{w / 4.0f, 0.0f, w, h}, PickEye::Right};
    case StereoViewLayout::TopBottomFull:
        if (point.y < h / 2.0f)
            return {{0.0f, -h / 4.0f, w, h}, PickEye::Left};
        return {{0.0f, h / 4.0f, w, h}, PickEye::Right};
    case StereoViewLayout::LeftEye:
        return {{0.0f, 0.0f, w, h}, PickEye::Left};
    case StereoViewLayout::RightEye:
        return {{0.0f, 0.0f, w, h}, PickEye::Right};
    case StereoViewLayout::Centre:
        break;
    }
    return {{0.0f, 0.0f, w, h}, PickEye::Centre};
}

} // namespace

EyeView eyeViewUnderPoint(StereoViewLayout layout, glm::vec2 point, glm::vec2 windowSize, bool eyesSwapped) {
    EyeView view = shownEye(layout, point, windowSize);
    // Only the eye changes, as the rectangle under the point stays where it is; the centre view
    // has no counterpart.
    if (eyesSwapped && view.eye != PickEye::Centre)
        view.eye = view.eye == PickEye::Left ? PickEye::Right : PickEye::Left;
    return view;
}

} // namespace all
