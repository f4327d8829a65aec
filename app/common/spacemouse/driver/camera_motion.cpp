#include "camera_motion.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

namespace spacenav {

namespace {

// A value past the device's stops is a daemon's error or an attack: it is
// taken as full deflection, so one event can never move the view more than a
// device can. Clamping first also keeps std::abs away from INT_MIN.
double share(int value) {
    const int clamped = std::clamp(value, -kFullDeflection, kFullDeflection);
    return std::abs(clamped) < kDeadZone ? 0.0 : double(clamped) / kFullDeflection;
}

// The smallest distance that translation works with, so that a camera sitting
// on the pivot can still move away from it.
constexpr double kMinimumDistance = 0.1;

} // namespace

bool ViewMotion::isZero() const {
    return translation == glm::dvec3(0.0) && rotation == glm::dvec3(0.0);
}

ViewMotion& ViewMotion::operator+=(const ViewMotion& other) {
    translation += other.translation;
    rotation += other.rotation;
    return *this;
}

ViewMotion toViewMotion(const std::array<int, 6>& axes) {
    // Flipping z turns the daemon's left-handed frame into ours; the rotation
    // axes flip with it, as axial vectors do.
    return {{share(axes[0]), share(axes[1]), -share(axes[2])},
            {-share(axes[3]), -share(axes[4]), share(axes[5])}};
}

glm::dmat4 moveCamera(const glm::dmat4& camera, const glm::dvec3& pivot, const ViewMotion& motion) {
    const glm::dmat3 axes(camera);
    const glm::dvec3 eye(camera[3]);
    glm::dmat4 moved = camera;

    const double amount = glm::length(motion.rotation);
    if (amount > 0.0) {
        const glm::dvec3 axis = glm::normalize(axes * motion.rotation);
        const double angle = glm::radians(kDegreesPerEvent) * amount;
        // The model turns by +angle about the pivot, so the camera turns by -angle.
        const glm::dmat4 turn = glm::translate(glm::dmat4(1.0), pivot) *
                                glm::rotate(glm::dmat4(1.0), -angle, axis) *
                                glm::translate(glm::dmat4(1.0), -pivot);
        moved = turn * moved;
    }

    const double distance = std::max(glm::length(eye - pivot), kMinimumDistance);
    const glm::dvec3 shift = axes * (-motion.translation * distance * kDistancesPerEvent);
    moved[3] += glm::dvec4(shift, 0.0);

    glm::dvec3 back = glm::normalize(glm::dvec3(moved[2]));
    glm::dvec3 right = glm::normalize(glm::cross(glm::dvec3(moved[1]), back));
    glm::dvec3 up = glm::cross(back, right);
    moved[0] = glm::dvec4(right, 0.0);
    moved[1] = glm::dvec4(up, 0.0);
    moved[2] = glm::dvec4(back, 0.0);
    return moved;
}

bool isFinite(const glm::dmat4& camera) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(camera[column][row]))
                return false;
    return true;
}

} // namespace spacenav
