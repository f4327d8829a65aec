#include "common/model_framing.h"

#include "common/orbital_stereo_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace all {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
// The near plane sits halfway between the camera and the sphere, the far
// plane this many times the distance to the sphere's back: room to zoom out
// while the ratio of the two (and with it the depth precision) stays modest.
constexpr float kFarPlaneRoom = 10.0f;

} // namespace

BoundingSphere boundingSphereOfBox(const glm::vec3& minimum, const glm::vec3& maximum) {
    return {(minimum + maximum) * 0.5f, glm::length(maximum - minimum) * 0.5f};
}

ModelFraming frameModel(const BoundingSphere& sphere, float fieldOfViewDegrees, float aspectRatio) {
    // A single point, or nonsense from a broken file, is shown as a unit sphere.
    const float radius = std::isfinite(sphere.radius) && sphere.radius > 0.0f ? sphere.radius : 1.0f;
    const float halfVertical = fieldOfViewDegrees * kRadiansPerDegree * 0.5f;
    const float halfHorizontal = std::atan(std::tan(halfVertical) * std::max(aspectRatio, 1e-3f));
    const float halfAngle = std::min(halfVertical, halfHorizontal);

    ModelFraming framing;
    framing.target = sphere.center;
    framing.distance = radius * kFramingMargin / std::sin(halfAngle);
    framing.focusPlane = framing.distance;
    framing.eyeDisparity = framing.distance * kDisparityPerDistance;
    framing.nearPlane = (framing.distance - radius) * 0.5f;
    framing.farPlane = (framing.distance + radius) * kFarPlaneRoom;
    return framing;
}

void applyFraming(OrbitalStereoCamera& camera, const ModelFraming& framing) {
    camera.nearPlane = framing.nearPlane;
    camera.farPlane = framing.farPlane;
    camera.updateProjectionMatrix();
    camera.focusPlane = framing.focusPlane;
    camera.eyeDisparity = framing.eyeDisparity;
    camera.target = framing.target;
    camera.radius = framing.distance;
    camera.azimuth = kFramingAzimuth;
    camera.polarAngle = kFramingPolarAngle;
    camera.updateOrbit();
}

} // namespace all
