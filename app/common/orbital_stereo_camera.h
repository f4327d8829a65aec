#pragma once

#include "common/stereo_camera.h"

#include <QPoint>

class QMouseEvent;
class QWheelEvent;

namespace all {

// The stereo camera on a sphere around a target, facing the target.
// Mouse drags change the angles, the wheel changes the radius.
class OrbitalStereoCamera : public StereoCamera {
    Q_OBJECT

public:
    OrbitalStereoCamera();

    // Places the camera from the orbit members and turns it towards the target.
    void updateOrbit();

    // When something other than the orbit moved the camera (the start pose,
    // the SpaceMouse), derives radius, azimuth and polar angle from where the
    // camera now is relative to the target, so that the next orbit step
    // continues from the view on screen instead of jumping back to the
    // orbit's old place. Emits nothing.
    void followCamera();

    float radius = 20.0f;
    float azimuth = 0.0f;      // radians, from +X towards +Z
    float polarAngle = 0.001f; // radians, from +Y
    glm::vec3 target{0.0f};

private:
    // Where updateOrbit last put the camera.
    glm::vec3 m_orbitPosition{0.0f};
};

// Keeps the viewing direction off the vertical axis, where the orientation is undefined.
inline constexpr float kMinPolarAngle = 0.001f;
inline constexpr float kMaxPolarAngle = 3.1405928f;
inline constexpr float kOrbitRadiansPerPixel = 0.01f;
inline constexpr float kZoomUnitsPerWheelDelta = 0.01f;

// Left-button drag orbit, driven by the 3D view's mouse events. The drag state
// belongs to the caller (the application object), so that one camera could be
// driven from several places without them sharing hidden state.
void orbitWithMouse(OrbitalStereoCamera& camera, const QMouseEvent& event, QPoint& lastMousePos,
                    bool& dragging, bool& firstMove);

// Wheel zoom: one standard notch (120) moves the camera 1.2 units along its radius.
void zoomWithWheel(OrbitalStereoCamera& camera, const QWheelEvent& event);

} // namespace all
