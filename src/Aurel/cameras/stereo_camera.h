#pragma once

#include "Aurel/cameras/abstract_camera.h"
#include "TarnBindings/property.h"

#include <glm/mat4x4.hpp>

namespace Aurel {

class CameraLens;

// A camera for a stereo pair: two eye views (view index 0 and 1) beside the
// camera position, a centre view between them, and one lens both eyes share.
// The eye views are recomputed when the camera moves or one of the stereo
// parameters changes; until then they keep what they hold (identity, or what
// an outside writer set).
class StereoCamera : public AbstractCamera {
public:
    static constexpr int kCameraKind = 1;

    StereoCamera();
    ~StereoCamera() override;

    int cameraKind() const override { return kCameraKind; }
    // The first camera lens among the components.
    AbstractLens* lens() const override;
    void updateViewMatrices() override;

    // The distance at which a point on the central axis appears at the same
    // screen position in both eyes.
    TarnBindings::Property<float> convergencePlaneDistance{0.5f};
    TarnBindings::Property<float> interocularDistance{0.0f};
    // Whether the eye views are sheared towards the convergence plane; if
    // not, the eyes look in parallel.
    TarnBindings::Property<bool> convergenceShear{true};
    TarnBindings::Property<glm::mat4> leftEyeViewMatrix{glm::mat4(1.0f)};
    TarnBindings::Property<glm::mat4> rightEyeViewMatrix{glm::mat4(1.0f)};
    TarnBindings::Property<glm::mat4> centerViewMatrix{glm::mat4(1.0f)};
};

} // namespace Aurel
