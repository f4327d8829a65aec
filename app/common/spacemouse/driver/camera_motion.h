#pragma once

// How SpaceMouse motion moves the camera. The model follows the cap ("object
// mode"): pushing the cap right moves the model right, turning it turns the
// model about the pivot. The camera therefore moves by the opposite.

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace spacenav {

// spacenavd's axis range: a device held at its stop reports about 350.
inline constexpr int kFullDeflection = 350;
// spacenavd's default dead zone: smaller values are noise.
inline constexpr int kDeadZone = 2;
// Full deflection on one rotation axis, with events arriving at 60 Hz, turns
// the model 90 degrees per second, 1.5 degrees per event.
inline constexpr double kDegreesPerEvent = 90.0 / 60.0;
// Full deflection on one translation axis, at 60 Hz, moves the model by its
// distance from the camera in a second.
inline constexpr double kDistancesPerEvent = 1.0 / 60.0;

// Motion in the view's own right-handed frame (x right, y up, z towards the
// viewer), in events at full deflection.
struct ViewMotion {
    glm::dvec3 translation{0.0};
    glm::dvec3 rotation{0.0}; // axis times amount

    bool isZero() const;
    ViewMotion& operator+=(const ViewMotion& other);
};

// One motion event of spacenavd (x, y, z, rx, ry, rz) in the view's frame, each
// axis clamped to the device's range (±kFullDeflection). With
// its defaults the daemon reports x right, y up and z away from the user, a
// left-handed frame; rotations turn about those axes.
ViewMotion toViewMotion(const std::array<int, 6>& axes);

// The camera frame (camera to world, column by column) after the motion,
// turning about `pivot` in world space. The result's axes are orthonormal
// again, so that rounding does not pile up over a long flight.
glm::dmat4 moveCamera(const glm::dmat4& camera, const glm::dvec3& pivot, const ViewMotion& motion);

// Every element a finite number: a camera that can be written back.
bool isFinite(const glm::dmat4& camera);

} // namespace spacenav
