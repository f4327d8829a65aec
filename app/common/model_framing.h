#pragma once

#include <glm/vec3.hpp>

namespace all {

class OrbitalStereoCamera;

struct BoundingSphere {
    glm::vec3 center{0.0f};
    float radius = 0.0f;
};

// The sphere around an axis-aligned box: its centre and half its diagonal.
BoundingSphere boundingSphereOfBox(const glm::vec3& minimum, const glm::vec3& maximum);

// How the camera shows a model it has not seen before, whatever its scale.
struct ModelFraming {
    // The orbit turns around the sphere's centre.
    glm::vec3 target{0.0f};
    // From the centre, so that the whole sphere (with a margin) fits the
    // narrower of the two fields of view.
    float distance = 1.0f;
    // The centre sits at the screen plane: the front half of the model comes
    // out of the screen, the back half goes into it.
    float focusPlane = 1.0f;
    // Grows with the viewing distance (kDisparityPerDistance), so that the
    // depth impression is the same for a toy and a building.
    float eyeDisparity = 1.0f / 30.0f;
    // The sphere lies well inside both, also after some zooming out.
    float nearPlane = 0.5f;
    float farPlane = 100.0f;
};

// The eye distance for a viewing distance. Stereo photographers' rule of
// thumb ("1/30 rule"): the stereo base is about a thirtieth of the distance to
// the nearest subject; the screen then shows comfortable, not exaggerated,
// depth.
inline constexpr float kDisparityPerDistance = 1.0f / 30.0f;
// How much room the sphere leaves around it in the view.
inline constexpr float kFramingMargin = 1.1f;
// Where a framed model is first seen from: slightly above, from the side the
// bundled showroom is seen from (looking along +Z).
inline constexpr float kFramingAzimuth = -1.5707964f;
inline constexpr float kFramingPolarAngle = 1.2f;

ModelFraming frameModel(const BoundingSphere& sphere, float fieldOfViewDegrees, float aspectRatio);

// Moves the orbit camera to the framing and sets its stereo parameters and
// clip planes, and recomputes its matrices (its signals follow).
void applyFraming(OrbitalStereoCamera& camera, const ModelFraming& framing);

} // namespace all
