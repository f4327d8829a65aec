/*
 * Tests the mouse drag and wheel zoom of the orbiting camera by feeding Qt events straight to the
 * handler functions, without a window. A drag is a press, a first move that only sets the anchor,
 * and further moves that turn the camera by 0.01 radian per pixel. The camera's azimuth, polar
 * angle and radius are checked against the position and view direction in its transform. The later
 * tests move the camera by other means first, then check that the next drag or wheel step
 * continues from that pose.
 */
#include "common/orbital_stereo_camera.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Qt separates the button that caused an event from the buttons held afterwards, so a press names
// its button in both, a release leaves the held set empty and a move has no causing button.
QMouseEvent mouseEvent(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    return QMouseEvent(type, QPointF(pos), QPointF(pos), QPointF(pos), button, buttons, Qt::NoModifier);
}

// The application's drag state around one camera, driven as the watcher would.
struct OrbitDriver {
    // The handler keeps its drag state in the three variables below between events, so one driver
    // stands for one continuous sequence of input.
    all::OrbitalStereoCamera camera;
    QPoint lastMousePos;
    bool dragging = false;
    bool firstMove = false;

    void send(const QMouseEvent& event) {
        all::orbitWithMouse(camera, event, lastMousePos, dragging, firstMove);
    }
    void press(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        send(mouseEvent(QEvent::MouseButtonPress, pos, button, button));
    }
    void release(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        send(mouseEvent(QEvent::MouseButtonRelease, pos, button, Qt::NoButton));
    }
    // Reports the left button as held in every case, even after a release or a right-button press.
    // A move that is ignored is therefore ignored because of the drag state, not because of the
    // event's buttons.
    void move(QPoint pos) { send(mouseEvent(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton)); }
};

glm::vec3 position(const all::StereoCamera& camera) {
    return glm::vec3(camera.transform[3]);
}

TEST(OrbitalStereoCameraTest, StartsAboveTheOriginLookingAtIt) {
    all::OrbitalStereoCamera camera;
    // At distance 20, an x of 0.02 is a tilt of 0.001 radian from the vertical, so the camera does
    // not look exactly straight down.
    EXPECT_NEAR(position(camera).x, 0.02f, 1e-4f);
    EXPECT_NEAR(position(camera).y, 20.0f, 1e-4f);
    EXPECT_NEAR(position(camera).z, 0.0f, 1e-6f);
    const glm::vec4 origin = camera.centerViewMatrix * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(origin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-4f);
    EXPECT_NEAR(origin.z, -20.0f, 1e-4f);
}

TEST(OrbitalStereoCameraTest, FirstMoveOnlyAnchorsTheDrag) {
    OrbitDriver d;
    const glm::mat4 before = d.camera.transform;
    d.press({100, 100});
    d.move({150, 130});
    EXPECT_EQ(d.camera.transform, before);
    EXPECT_EQ(d.camera.azimuth, 0.0f);

    // Only the 10 px since the previous move count, giving 0.1. Had the first move turned the
    // camera too, the 60 px since the press would give 0.6.
    d.move({160, 130});
    EXPECT_NEAR(d.camera.azimuth, 0.1f, 1e-6f);
    EXPECT_NE(d.camera.transform, before);
}

TEST(OrbitalStereoCameraTest, DragStepArithmetic) {
    struct Case {
        const char* name;
        float startPolar;
        QPoint delta;
        float azimuthChange;
        float expectedPolar;
    };
    const float halfPi = std::numbers::pi_v<float> / 2.0f;
    const Case cases[] = {
        {"right 10 px turns the azimuth only", halfPi, {10, 0}, 0.1f, halfPi},
        {"left 5 px", halfPi, {-5, 0}, -0.05f, halfPi},
        {"down 20 px lowers the polar angle", halfPi, {0, 20}, 0.0f, halfPi - 0.2f},
        {"up 20 px raises it", halfPi, {0, -20}, 0.0f, halfPi + 0.2f},
        {"down at the top stays at the top", 0.001f, {0, 30}, 0.0f, all::kMinPolarAngle},
        {"up 400 px stops short of the bottom", halfPi, {0, -400}, 0.0f, all::kMaxPolarAngle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitDriver d;
        // Setting the angle alone does not move the camera; updateOrbit brings the transform in
        // line with it before the drag begins.
        d.camera.polarAngle = c.startPolar;
        d.camera.updateOrbit();
        d.press({200, 200});
        d.move({200, 200});
        // Moving down subtracts from the polar angle. 400 px up would give pi/2 + 4, about 5.57,
        // which is cut to kMaxPolarAngle; 30 px down from 0.001 would go negative and is cut to
        // kMinPolarAngle.
        d.move(QPoint(200, 200) + c.delta);
        EXPECT_NEAR(d.camera.azimuth, c.azimuthChange, 1e-6f);
        EXPECT_NEAR(d.camera.polarAngle, c.expectedPolar, 1e-6f);
        // The camera sits on its sphere and faces the origin.
        EXPECT_NEAR(glm::length(position(d.camera)), 20.0f, 1e-3f);
        const glm::vec3 towardsOrigin = -glm::normalize(position(d.camera));
        EXPECT_NEAR(glm::dot(glm::vec3(d.camera.transform[2]), towardsOrigin), 1.0f, 1e-5f);
    }
    // The upper limit is pi - 0.001, just short of the pole.
    EXPECT_FLOAT_EQ(all::kMaxPolarAngle, 3.1405928f);
}

TEST(OrbitalStereoCameraTest, EachDragStepRecomputesTheViewFourTimes) {
    OrbitDriver d;
    d.press({0, 0});
    d.move({0, 0});
    // Created after the anchoring move, so that only the signals of the one real drag step are
    // counted.
    QSignalSpy viewChanged(&d.camera, &all::StereoCamera::OnViewChanged);
    d.move({3, 4});
    EXPECT_EQ(viewChanged.count(), 4);
}

TEST(OrbitalStereoCameraTest, OnlyTheLeftButtonStartsAndEndsADrag) {
    OrbitDriver d;
    d.press({0, 0}, Qt::RightButton);
    d.move({0, 0});
    d.move({50, 0});
    EXPECT_EQ(d.camera.azimuth, 0.0f) << "a right-button press starts no drag";

    d.press({0, 0});
    d.move({0, 0});
    d.release({0, 0}, Qt::RightButton);
    d.move({10, 0});
    EXPECT_NEAR(d.camera.azimuth, 0.1f, 1e-6f) << "a right-button release ends no drag";

    d.release({10, 0});
    d.move({40, 0});
    EXPECT_NEAR(d.camera.azimuth, 0.1f, 1e-6f) << "moves after the left release are ignored";
}

TEST(OrbitalStereoCameraTest, WheelZoomsAlongTheRadius) {
    all::OrbitalStereoCamera camera;
    const QWheelEvent forward(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
    // The zoom comes from the vertical angle delta, at 0.01 units per step of it: 120 forward
    // takes the radius from 20 to 18.8, and 240 backward then adds 2.4.
    all::zoomWithWheel(camera, forward);
    EXPECT_NEAR(camera.radius, 18.8f, 1e-5f);
    EXPECT_NEAR(glm::length(position(camera)), 18.8f, 1e-4f);

    const QWheelEvent backward(QPointF(), QPointF(), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
    all::zoomWithWheel(camera, backward);
    EXPECT_NEAR(camera.radius, 21.2f, 1e-5f);
}

// Poses that something other than the orbit gave the camera, as the viewer's
// start view and the SpaceMouse do: a drag or a wheel step continues from them.
struct Pose {
    const char* name;
    glm::vec3 position;
    glm::vec3 lookOffset; // for orientFromOffset
};
const Pose kPoses[] = {
    {"the start view from the side", {0.2f, 5.0f, -10.0f}, {0.0f, 0.5f, -1.0f}},
    {"a SpaceMouse pose off the axes", {5.0f, 5.0f, 5.0f}, {1.0f, 0.0f, 0.0f}},
    {"below the target", {3.0f, -4.0f, 0.0f}, {3.0f, -4.0f, 0.0f}},
};

// Changes the pose through the transform and the look direction, without assigning the orbit's
// azimuth, polar angle or radius.
void placeOutsideTheOrbit(all::OrbitalStereoCamera& camera, const Pose& pose) {
    camera.transform[3] = glm::vec4(pose.position, 1.0f);
    camera.updateViewMatrices();
    camera.orientFromOffset(pose.lookOffset);
}

// Angle between two directions from the origin.
float angleBetween(glm::vec3 a, glm::vec3 b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN,
    // hence the clamp.
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

TEST(OrbitalStereoCameraTest, ADragContinuesFromWhereSomethingElsePutTheCamera) {
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        OrbitDriver d;
        placeOutsideTheOrbit(d.camera, pose);
        d.press({100, 100});
        d.move({100, 100});
        // The second move has no distance but is already a real step: it takes over the foreign
        // position and turns the camera to face the origin, wherever it looked before.
        d.move({100, 100});
        EXPECT_NEAR(glm::distance(position(d.camera), pose.position), 0.0f, 1e-4f)
            << "a step without movement leaves the camera where it was";
        const glm::vec3 towardsOrigin = -glm::normalize(pose.position);
        EXPECT_NEAR(glm::dot(glm::vec3(d.camera.transform[2]), towardsOrigin), 1.0f, 1e-5f);

        d.move({110, 100});
        EXPECT_NEAR(d.camera.azimuth, std::atan2(pose.position.z, pose.position.x) + 0.1f, 1e-5f);
        EXPECT_NEAR(glm::length(position(d.camera)), glm::length(pose.position), 1e-4f);
        // 10 px turn the camera by 0.1 radian about the vertical axis, nothing more.
        const float horizontal = glm::length(glm::vec2(pose.position.x, pose.position.z));
        const float turned = std::atan2(pose.position.z, pose.position.x) + 0.1f;
        // For the pose at (5, 5, 5) the angle goes from 0.7854 to 0.8854 at a horizontal distance
        // of 7.07, which ends near (4.48, 5, 5.47). Height and distance from the axis stay the
        // same.
        const glm::vec3 expected(horizontal * std::cos(turned), pose.position.y,
                                 horizontal * std::sin(turned));
        EXPECT_NEAR(glm::distance(position(d.camera), expected), 0.0f, 1e-4f);
    }
}

TEST(OrbitalStereoCameraTest, AWheelStepZoomsFromWhereSomethingElsePutTheCamera) {
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        all::OrbitalStereoCamera camera;
        placeOutsideTheOrbit(camera, pose);
        const QWheelEvent forward(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
        all::zoomWithWheel(camera, forward);
        EXPECT_NEAR(glm::length(position(camera)), glm::length(pose.position) - 1.2f, 1e-4f);
        // acos magnifies rounding near 1, where an error of 1e-7 in the dot product already gives
        // about 4e-4 radian, so the tolerance is wider than for the lengths.
        EXPECT_NEAR(angleBetween(position(camera), pose.position), 0.0f, 1e-3f)
            << "on the same line of sight";
    }
}

TEST(OrbitalStereoCameraTest, OrbitStepsAloneKeepTheirOwnAngles) {
    // Only a move by something else is adopted; the orbit's own angles are not
    // re-derived at each step (which would lose the polar clamp's exact value).
    OrbitDriver d;
    d.press({0, 0});
    d.move({0, 0});
    d.move({0, 30});
    // Compared exactly, since an angle recovered from the position would differ in its last
    // digits.
    EXPECT_EQ(d.camera.polarAngle, all::kMinPolarAngle);
    d.move({5, 30});
    EXPECT_EQ(d.camera.polarAngle, all::kMinPolarAngle);
    EXPECT_NEAR(d.camera.azimuth, 0.05f, 1e-6f);
    EXPECT_EQ(d.camera.radius, 20.0f);
}

} // namespace
