#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Aurel {

// Where a camera stands and looks, read from its transform: the camera looks
// along its local -Z with local +Y up.
struct CameraFrame {
    glm::vec3 position{0.0f};
    glm::vec3 viewDirection{0.0f};
    glm::vec3 upVector{0.0f};
};

// The frame of a camera whose transform has these matrices. A world matrix
// that is still exactly the identity has not been computed yet; the local
// matrix stands in for it then.
CameraFrame cameraFrame(const glm::mat4& worldMatrix, const glm::mat4& localMatrix);

struct StereoViewMatrices {
    glm::mat4 leftEye{1.0f};  // view index 0
    glm::mat4 rightEye{1.0f}; // view index 1
    glm::mat4 center{1.0f};
};

// The eye views of a stereo pair. Each eye sits half the interocular distance
// beside the camera position (view index 0 towards cross(viewDirection,
// upVector)) and looks parallel to it; with convergence shear, each eye's
// view is sheared so that points at the convergence distance on the central
// axis land at the same place in both eyes. Degenerate input is not guarded.
StereoViewMatrices stereoViewMatrices(const CameraFrame& frame, float interocularDistance,
                                      float convergencePlaneDistance, bool convergenceShear);

} // namespace Aurel
