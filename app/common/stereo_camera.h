#pragma once

#include <QObject>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace all {

// The camera's field of view is given in degrees; the maths wants radians.
inline constexpr float kDegreesToRadians = 0.017453292f;

// Eye-space shear x' = x + k * z: shifts what lies on the focus plane onto
// the eye's axis (the convergence of parallel eyes).
glm::mat4 eyeSpaceShear(float k);

// The one camera of the viewer: a camera frame plus the stereo parameters,
// from which it derives a left, right and centre view and one projection.
// Callers change a member and then call the matching update; the camera never
// recomputes on its own, so a receiver of its signals always sees a complete,
// consistent set of matrices.
class StereoCamera : public QObject {
    Q_OBJECT

public:
    StereoCamera();

    // Recomputes the three view matrices from transform, eyeDisparity,
    // focusPlane and the two flags, then emits OnViewChanged.
    void updateViewMatrices();
    // Recomputes projectionMatrix from fieldOfView, aspectRatio and the clip
    // distances, then emits OnProjectionChanged.
    void updateProjectionMatrix();
    // Turns the camera to look along -offset (offset = camera position minus
    // the point to face), world +Y as up hint, position unchanged. A zero offset
    // has no direction and leaves the camera untouched.
    void orientFromOffset(glm::vec3 offset);

    // Horizontal convergence shift that puts the focus plane at zero parallax.
    float focusShift() const;

    glm::mat4 leftViewMatrix{1.0f};
    glm::mat4 rightViewMatrix{1.0f};
    glm::mat4 centerViewMatrix{1.0f};
    // Column 0: the viewer's left, column 1: up, column 2: viewing direction,
    // column 3: eye position.
    glm::mat4 transform{1.0f};
    glm::mat4 projectionMatrix{1.0f};

    float fieldOfView = 45.0f; // vertical, degrees
    float eyeDisparity = 0.06f;
    float focusPlane = 10.0f;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    float aspectRatio = 1.0f;
    bool focusShiftEnabled = true;
    // The Qt 3D program converges in the projection instead and turns this off.
    bool viewShearEnabled = true;

signals:
    void OnViewChanged();
    void OnProjectionChanged();
};

} // namespace all
