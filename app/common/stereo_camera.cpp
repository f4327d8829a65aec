/*
 * Derives the left, right and centre view matrices from the pose in `transform`, and one symmetric
 * projection. Stereo convergence is a shear in the eye views, so the projection needs no per-eye
 * offset. Each update stores its matrices before it signals.
 */
#include "common/stereo_camera.h"

#include <cmath>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace all {

glm::mat4 eyeSpaceShear(float k) {
    glm::mat4 s(1.0f);
    s[2][0] = k;
    return s;
}

StereoCamera::StereoCamera() {
    updateViewMatrices();
    updateProjectionMatrix();
}

float StereoCamera::focusShift() const {
    return (focusShiftEnabled ? 1.0f : 0.0f) * eyeDisparity * 0.5f / focusPlane;
}

void StereoCamera::updateViewMatrices() {
    const glm::vec3 position(transform[3]);
    const glm::vec3 direction(transform[2]);
    const glm::vec3 up(transform[1]);
    const glm::vec3 eyeAxis = glm::normalize(glm::cross(direction, up));

    const float halfDisparity = eyeDisparity * 0.5f;
    const glm::vec3 leftEye = position - halfDisparity * eyeAxis;
    const glm::vec3 rightEye = position + halfDisparity * eyeAxis;

    leftViewMatrix = glm::lookAtRH(leftEye, leftEye + direction, up);
    rightViewMatrix = glm::lookAtRH(rightEye, rightEye + direction, up);
    if (viewShearEnabled) {
        const float k = focusShift();
        leftViewMatrix = eyeSpaceShear(k) * leftViewMatrix;
        rightViewMatrix = eyeSpaceShear(-k) * rightViewMatrix;
    }
    centerViewMatrix = glm::lookAtRH(position, position + direction, up);

    emit OnViewChanged();
}

void StereoCamera::updateProjectionMatrix() {
    const float t = std::tan(fieldOfView * kDegreesToRadians * 0.5f);
    const float n = nearPlane;
    const float f = farPlane;

    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (t * aspectRatio);
    p[1][1] = 1.0f / t;
    // Depth maps to -1..1: with near 1 and far 3, z = -3 gives (6 - 3) / 3 = 1.
    p[2][2] = -(f + n) / (f - n);
    p[2][3] = -1.0f;
    p[3][2] = -(2.0f * f * n) / (f - n);
    projectionMatrix = p;

    emit OnProjectionChanged();
}

void StereoCamera::orientFromOffset(glm::vec3 offset) {
    if (offset == glm::vec3(0.0f))
        return;

    // Column 2 of the inverse points against the offset: (0, 0, 5) yields (0, 0, -1), the new
    // viewing direction. Column 3, the position, is kept.
    const glm::mat4 frame = glm::inverse(glm::lookAtRH(glm::vec3(0.0f), offset, glm::vec3(0.0f, 1.0f, 0.0f)));
    transform[0] = frame[0];
    transform[1] = frame[1];
    transform[2] = frame[2];
    updateViewMatrices();
}

} // namespace all
