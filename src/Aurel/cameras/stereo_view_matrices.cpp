/*
 * Turns a transform's matrices into a camera frame, and such a frame into the left, right and
 * centre views.
 */
#include "Aurel/cameras/stereo_view_matrices.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

namespace Aurel {

CameraFrame cameraFrame(const glm::mat4& worldMatrix, const glm::mat4& localMatrix) {
    const glm::mat4& m = worldMatrix == glm::mat4(1.0f) ? localMatrix : worldMatrix;
    // With w = 1 the position picks up the translation; with w = 0 the two directions leave it out
    // but keep the matrix's scale.
    return {glm::vec3(m * glm::vec4(0, 0, 0, 1)), glm::vec3(m * glm::vec4(0, 0, -1, 0)),
            glm::vec3(m * glm::vec4(0, 1, 0, 0))};
}

StereoViewMatrices stereoViewMatrices(const CameraFrame& frame, float interocularDistance,
                                      float convergencePlaneDistance, bool convergenceShear) {
    const glm::vec3 right = glm::cross(frame.viewDirection, frame.upVector);
    const glm::vec3 halfOffset = right / glm::length(right) * interocularDistance * 0.5f;
    const float shear =
        interocularDistance * 0.5f * (convergenceShear ? 1.0f : 0.0f) / convergencePlaneDistance;

    const auto eyeView = [&](const glm::vec3& eye, float shearSign) {
        glm::mat4 sheared(1.0f);
        // Column 2, row 0 adds a share of z to x. With interocularDistance 0.06 and convergence
        // distance 2, shear is 0.015: a central point at z = -2 has x = -0.03 for the first eye,
        // and -0.015 * -2 brings it to 0.
        sheared[2][0] = shearSign * shear;
        return sheared * glm::lookAt(eye, eye + frame.viewDirection, frame.upVector);
    };
    return {eyeView(frame.position + halfOffset, -1.0f), eyeView(frame.position - halfOffset, 1.0f),
            glm::lookAt(frame.position, frame.position + frame.viewDirection, frame.upVector)};
}

} // namespace Aurel
